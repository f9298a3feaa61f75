/*
 * Builds a Maildir in a scratch folder and stores its path as the `maildir` setting until
 * destruction. Mails are raw bytes, from message() or a fixture, and add() files them by state.
 */
#include "support/TestMaildir.h"

#include "platform/store/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

TestMaildir::TestMaildir() {
    for (const QString& part : {u"cur"_s, u"new"_s, u"tmp"_s})
        QDir(path()).mkpath(part);
    // The settings object dies with this statement, and QSettings writes pending changes out on
    // destruction.
    UserDefaults::open()->setValue(u"maildir"_s, path());
}

TestMaildir::~TestMaildir() {
    UserDefaults::open()->remove(u"maildir"_s);
}

void TestMaildir::add(const QByteArray& raw, State state) {
    const QString unique = QString::number(1700000000 + ++m_count) + u".test"_s + QString::number(m_count);
    // After ":2," come Maildir's flags in ASCII order, R for replied and S for seen; mail in new/
    // carries none.
    const QString name = state == State::read ? u"cur/"_s + unique + u":2,RS"_s : u"new/"_s + unique;
    m_folder.write(name, raw);
}

void TestMaildir::addFixture(const QString& name, State state) {
    add(fixture(name), state);
}

QByteArray TestMaildir::message(const QString& sender, const QString& subject, const QDateTime& date,
                                const QString& body) {
    const QString text = u"From: "_s + sender + u"\r\nSubject: "_s + subject + u"\r\nDate: "_s +
                         date.toString(Qt::RFC2822Date) +
                         u"\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n\r\n"_s +
                         body + u"\r\n"_s;
    // Header values go in as raw UTF-8, without encoded words.
    return text.toUtf8();
}

QByteArray TestMaildir::fixture(const QString& name) {
    QFile file(TestEnvironment::fixturePath(u"mail/"_s + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
