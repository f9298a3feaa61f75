// Shows the app's window with a sample conversation, for screenshots under Xvfb
// (scripts/screenshots). Usage: velmora-screens empty|answer|error|attachment|nomodel|setaside [--dark]
#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "engine/ModelErrors.h"
#include "platform/lm/ScriptedModel.h"
#include "platform/store/DataFolder.h"
#include "ui/chat/ChatView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>
#include <cstdio>

namespace {

// The palette a dark desktop theme hands to Qt applications.
QPalette darkPalette() {
    QPalette dark;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor text(0xec, 0xec, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    dark.setColor(QPalette::Highlight, QColor(0x8a, 0x4f, 0xc4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3e));
    dark.setColor(QPalette::Light, QColor(0x45, 0x45, 0x4a));
    return dark;
}

ChatMessage message(bool isUser, const QString& text, const QTime& time) {
    ChatMessage made(isUser, text);
    made.date = QDateTime(QDate(2025, 3, 3), time);
    return made;
}

void fillAnswer(ChatModel& model) {
    ChatMessage question = message(true, QStringLiteral("What do the three electricity plans cost per month at 300 kWh?"),
                                   QTime(9, 41));
    question.attachments = {{QStringLiteral("tariffs.csv"), QStringLiteral("tablecells")}};
    ChatMessage answer = message(false,
        QStringLiteral("Here are the **three plans** from *tariffs.csv*, cheapest first. The fixed fee is charged "
                       "`monthly`; all prices include VAT.\n\nSpot prices change every hour, so the *Rörligt* plan "
                       "can end up cheaper in summer.\n\n[Energimarknadsinspektionen](https://www.ei.se/konsument) "
                       "· www.elpriskollen.se"),
        QTime(9, 42));
    answer.table = TableData{QStringLiteral("Plans"),
                             {QStringLiteral("Plan"), QStringLiteral("Fixed fee"), QStringLiteral("Per kWh"), QStringLiteral("Month")},
                             {{QStringLiteral("Rörligt"), QStringLiteral("39 kr"), QStringLiteral("1,42 kr"), QStringLiteral("465 kr")},
                              {QStringLiteral("Fast 1 år"), QStringLiteral("45 kr"), QStringLiteral("1,55 kr"), QStringLiteral("510 kr")},
                              {QStringLiteral("Fast 3 år"), QStringLiteral("0 kr"), QStringLiteral("1,79 kr"), QStringLiteral("537 kr")}}};
    answer.tools = {QStringLiteral("Tabelle aus Datei berechnet: tariffs.csv"),
                    QStringLiteral("Websuche: Strompreise Malmö (5 Treffer)"),
                    QStringLiteral("Seite gelesen: https://www.ei.se/konsument"),
                    QStringLiteral("Rechner: 39 + 300 × 1,42 = 465")};
    answer.files = {GeneratedFile{.name = QStringLiteral("Plans.pdf"), .data = QByteArray("%PDF-1.4"), .format = ExportFormat::pdf}};
    answer.coreSuggestions = {QStringLiteral("Lives in Malmö."), QStringLiteral("Uses about 300 kWh a month.")};
    model.setContextStatus(QStringLiteral("Memory loaded: Household (3 notes, 120/2000)"));
    model.setMessages({question, answer});
}

void fillError(ChatModel& model) {
    model.setMessages({message(true, QStringLiteral("Summarise the whole book, chapter by chapter, in detail."), QTime(21, 5))});
    model.setError(QStringLiteral("The conversation no longer fits into the model's context window. Start a new chat "
                                  "and ask again."));
}

// A text file picked with the paperclip, waiting as a chip for the question about it.
void attachFile(ChatModel& model) {
    const QString path = QDir::temp().filePath(QStringLiteral("velmora-screens-rental-agreement.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("Rental agreement\nThe rent is 950 EUR a month, due on the third working day.\n");
    file.close();
    model.addAttachments({QUrl::fromLocalFile(path)});
    model.setInput(QStringLiteral("When is the rent due? 🏠"));
}

// A long chat, then a question that needs the model on a machine without one.
void failWithoutModel(ChatModel& model) {
    QList<ChatMessage> messages;
    for (int i = 0; i < 6; ++i) {
        messages.append(message(true, QStringLiteral("How many steps did I walk on day %1?").arg(i + 1), QTime(9, 10 + i)));
        messages.append(message(false, QStringLiteral("I have no access to health data on this computer."), QTime(9, 10 + i)));
    }
    messages.append(message(true, QStringLiteral("What is the capital of Germany?"), QTime(9, 30)));
    model.setMessages(messages);
    model.setError(ModelErrors::description(
        GenerationError(GenerationError::Kind::assetsUnavailable, QStringLiteral("no model file"))));
}

// A chats.json that cannot be read, found at start.
void breakSavedChats() {
    QFile file(DataFolder::path() + QStringLiteral("/chats.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write("[{\"id\": \"not a chat\"");
}

}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--dark")))
        QApplication::setPalette(darkPalette());
    const QString scene = arguments.value(1);

    const auto model = ScriptedModel::install();
    if (scene == QLatin1String("setaside"))
        breakSavedChats();
    if (scene == QLatin1String("nomodel"))
        model->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    RootView root;
    root.setWindowTitle(QStringLiteral("Velmora"));
    if (scene == QLatin1String("answer"))
        fillAnswer(root.chatView()->model());
    else if (scene == QLatin1String("error"))
        fillError(root.chatView()->model());
    else if (scene == QLatin1String("attachment"))
        attachFile(root.chatView()->model());
    else if (scene == QLatin1String("nomodel"))
        failWithoutModel(root.chatView()->model());
    else if (scene != QLatin1String("empty") && scene != QLatin1String("setaside")) {
        std::fputs("usage: velmora-screens empty|answer|error|attachment|nomodel|setaside [--dark]\n", stderr);
        return 2;
    }
    root.resize(720, 760);
    root.show();
    return app.exec();
}
