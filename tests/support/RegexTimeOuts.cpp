/*
 * Keeps the messages of one logging category and passes all others to the handler that was
 * installed before. Qt takes a plain function as handler, so the list and the earlier handler are
 * static; each new object clears the list, and objects must not overlap.
 */
#include "support/RegexTimeOuts.h"

#include <QLoggingCategory>
#include <cstring>

namespace {
QStringList& collected() {
    static QStringList messages;
    return messages;
}
// The same handler as m_previous, for collect(), which has no object.
QtMessageHandler passedOn = nullptr;
}

RegexTimeOuts::RegexTimeOuts() {
    collected().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.regex.warning=true"));
    m_previous = qInstallMessageHandler(collect);
    passedOn = m_previous;
}

RegexTimeOuts::~RegexTimeOuts() {
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.regex.warning=false"));
}

QStringList RegexTimeOuts::messages() const {
    return collected();
}

void RegexTimeOuts::collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::strcmp(context.category, "velmora.regex") == 0)
        collected().append(message);
    else if (passedOn)
        passedOn(type, context, message);
}
