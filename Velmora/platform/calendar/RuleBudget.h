#pragma once

#include <QElapsedTimer>
#include <QString>

// How much work one series' rule may cost; exceeding it ends the series with a log line.
class RuleBudget {
public:
    explicit RuleBudget(QString uid);

    // Counts a step; false once the rule has taken too many steps or too long.
    bool step();

private:
    QString m_uid;
    QElapsedTimer m_timer;
    int m_steps = 0;
};
