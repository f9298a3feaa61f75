#pragma once

#include "support/ScratchFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A temporary Maildir for mail tests, set as the user's inbox while it lives.
class TestMaildir {
public:
    enum class State { unread, read };

    TestMaildir();
    ~TestMaildir();

    QString path() const { return m_folder.path(); }
    // A read mail lands in cur/ with the "S" flag, an unread one in new/.
    void add(const QByteArray& raw, State state = State::unread);
    void addFixture(const QString& name, State state = State::read);

    // A plain-text UTF-8 message.
    static QByteArray message(const QString& sender, const QString& subject, const QDateTime& date,
                              const QString& body = {});
    static QByteArray fixture(const QString& name);

private:
    ScratchFolder m_folder;
    int m_count = 0;
};
