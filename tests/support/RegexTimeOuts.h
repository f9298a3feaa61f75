#pragma once

#include <QStringList>
#include <QtMessageHandler>

// Collects the patterns whose searches ran out of time while it lives: a search that needs
// more than its step budget is a pattern that is not linear in its text.
class RegexTimeOuts {
public:
    RegexTimeOuts();
    ~RegexTimeOuts();
    RegexTimeOuts(const RegexTimeOuts&) = delete;
    RegexTimeOuts& operator=(const RegexTimeOuts&) = delete;

    QStringList messages() const;

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous = nullptr;
};
