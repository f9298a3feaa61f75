/*
 * Counts the steps of one series' rule against a step limit and a clock started at construction,
 * and logs the series' uid when either limit is passed.
 */
#include "platform/calendar/RuleBudget.h"

#include "platform/calendar/IcsLog.h"
#include "platform/calendar/IcsFile.h"

using namespace Qt::Literals::StringLiterals;

RuleBudget::RuleBudget(QString uid) : m_uid(std::move(uid)) {
    m_timer.start();
}

bool RuleBudget::step() {
    // The clock is read only at every 64th step.
    if (++m_steps <= IcsFile::maxRuleSteps && (m_steps % 64 != 0 || m_timer.elapsed() <= IcsFile::maxSeriesMilliseconds))
        return true;
    IcsLog::warnOnce(u"rule "_s + m_uid,
                     u"Calendar: the recurrence of %1 is cut short (it takes more than %2 steps or %3 ms)"_s.arg(
                         m_uid, QString::number(IcsFile::maxRuleSteps), QString::number(IcsFile::maxSeriesMilliseconds)));
    return false;
}
