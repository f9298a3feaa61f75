// One chat turn with files attached, as the window sends it, printed as one JSON object; for
// the tools that measure how requests on attached files are read (scripts/table-requests).
// Usage: velmora-attached-turn [--keep FOLDER] MESSAGE FILE...
// The files load through the attachment loader, the message is sent in a fresh chat, and the
// answer is printed: its text, chips, files (kept in FOLDER when given) and shown table.
// The model is whatever the environment chooses (VELMORA_LM_BACKEND=scripted for a script).
#include "app/AppIdentity.h"
#include "app/LibraryLog.h"
#include "engine/ChatModel.h"
#include "platform/lm/LanguageModelBackend.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Arguments {
    QString message;
    QList<QUrl> files;
    QString keep;
};

std::optional<Arguments> parsed(QStringList arguments) {
    Arguments parsed;
    if (arguments.value(0) == u"--keep") {
        parsed.keep = arguments.value(1);
        arguments = arguments.mid(2);
    }
    if (arguments.size() < 2)
        return std::nullopt;
    parsed.message = arguments.takeFirst();
    for (const QString& file : arguments)
        parsed.files.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    return parsed;
}

QJsonObject tableJson(const TableData& table) {
    QJsonArray rows;
    for (const QStringList& row : table.rows)
        rows.append(QJsonArray::fromStringList(row));
    return {{u"title"_s, table.title}, {u"header"_s, QJsonArray::fromStringList(table.header)}, {u"rows"_s, rows}};
}

QJsonArray filesJson(const QList<GeneratedFile>& files, const QString& keep) {
    QJsonArray listed;
    for (const GeneratedFile& file : files) {
        QJsonObject entry{{u"name"_s, file.name}, {u"format"_s, toString(file.format)}, {u"bytes"_s, file.data.size()}};
        if (!keep.isEmpty()) {
            QFile kept(QDir(keep).filePath(file.name));
            if (kept.open(QIODevice::WriteOnly) && kept.write(file.data) == file.data.size())
                entry.insert(u"path"_s, kept.fileName());
        }
        listed.append(entry);
    }
    return listed;
}

// The turn's answer: the last message of the chat when it is not the user's.
QJsonObject answerJson(const ChatModel& chat, const QString& keep) {
    QJsonObject answer{{u"error"_s, chat.error() ? QJsonValue(*chat.error()) : QJsonValue()}};
    if (chat.messages().isEmpty() || chat.messages().last().isUser())
        return answer;
    const ChatMessage& message = chat.messages().last();
    answer.insert(u"text"_s, message.text);
    answer.insert(u"failed"_s, message.failed);
    answer.insert(u"chips"_s, QJsonArray::fromStringList(message.tools));
    answer.insert(u"files"_s, filesJson(message.files, keep));
    answer.insert(u"table"_s, message.table ? QJsonValue(tableJson(*message.table)) : QJsonValue());
    return answer;
}

QCoro::Task<QJsonObject> turn(Arguments arguments) {
    ChatModel chat;
    chat.setSuppressAutoUpdate(true);
    auto loading = chat.addAttachments(arguments.files);
    co_await loading;
    // A file that failed to load is said in the chat's error, which the turn replaces.
    const std::optional<QString> loadError = chat.error();
    chat.setInput(arguments.message);
    auto sending = chat.send();
    co_await sending;
    QJsonObject answer = answerJson(chat, arguments.keep);
    answer.insert(u"loadError"_s, loadError ? QJsonValue(*loadError) : QJsonValue());
    co_return answer;
}

}

int main(int argc, char* argv[]) {
    LibraryLog::routeToSystemLog();
    LanguageModelBackend::answerOneRequest();
    // Tables and documents are drawn with fonts, which only a GUI application has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AppIdentity::apply();
    const std::optional<Arguments> arguments = parsed(QCoreApplication::arguments().mid(1));
    if (!arguments) {
        std::fputs("usage: velmora-attached-turn [--keep FOLDER] MESSAGE FILE...\n", stderr);
        return 2;
    }
    const QJsonObject answer = QCoro::waitFor(turn(*arguments));
    LanguageModelBackend::stopAll();
    const QByteArray json = QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}
