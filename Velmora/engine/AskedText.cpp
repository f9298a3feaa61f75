#include "engine/AskedText.h"

#include "engine/QuoteMarks.h"

using namespace Qt::Literals::StringLiterals;

namespace AskedText {

namespace {

using QuoteMarks::closersOf;
using QuoteMarks::closesAt;
using QuoteMarks::opensAt;

void blank(QString& text, qsizetype from, qsizetype length) {
    for (qsizetype i = from; i < from + length && i < text.size(); ++i)
        if (!text.at(i).isSpace())
            text[i] = u' ';
}

bool isMaterialAt(const QString& message, const QString& request, qsizetype i) {
    return message.at(i).isSpace() || (request.at(i) == u'_' && message.at(i) != u'_');
}

// The reading leaves quotation marks in the request and blanks the words inside them, alone or
// as part of reported speech around them: a run of material between an opening and its
// closing mark is a quote. Any text longer than a request is handed over as a whole, so a
// quote the user's own words hold is short.
QList<RequestReading::Span> quotes(const QString& message, const QString& request) {
    constexpr qsizetype longestQuote = 1000;
    QList<RequestReading::Span> found;
    for (qsizetype i = 0; i + 1 < message.size(); ++i) {
        const QString closers = closersOf(message.at(i));
        if (closers.isEmpty() || !opensAt(message, i) || !isMaterialAt(message, request, i + 1))
            continue;
        const qsizetype limit = std::min(message.size(), i + longestQuote);
        const auto closesHere = [&](qsizetype at) { return closers.contains(message.at(at)) && closesAt(message, at); };
        qsizetype end = i + 1;
        while (end < limit && !closesHere(end) && isMaterialAt(message, request, end))
            ++end;
        if (end < limit && closesHere(end) && end > i + 1) {
            found.append({i + 1, end - i - 1});
            i = end;
        }
    }
    return found;
}

// Where the handed-over text stands: inside the first material span that holds it.
std::optional<RequestReading::Span> handedOverSpan(const QString& message, const RequestReading::Reading& reading) {
    if (!reading.handsOverText())
        return std::nullopt;
    for (const RequestReading::Span& span : reading.material) {
        const qsizetype at = message.indexOf(reading.handedOver, span.start);
        if (at >= 0 && at + reading.handedOver.size() <= span.start + span.length)
            return RequestReading::Span{at, reading.handedOver.size()};
    }
    return std::nullopt;
}

}

QString asked(const QString& message) {
    const RequestReading::Reading reading = RequestReading::read(message);
    QString text = message;
    for (const RequestReading::Span& span : reading.material)
        blank(text, span.start, span.length);
    return text;
}

QString told(const QString& message) {
    const RequestReading::Reading reading = RequestReading::read(message);
    QString text = message;
    if (const std::optional<RequestReading::Span> handed = handedOverSpan(message, reading))
        blank(text, handed->start, handed->length);
    for (const RequestReading::Span& quote : quotes(message, reading.request))
        blank(text, quote.start, quote.length);
    return text;
}

std::optional<RequestReading::Span> quotedSpan(const QString& message, qsizetype from, qsizetype to) {
    for (const RequestReading::Span& quote : quotes(message, RequestReading::read(message).request))
        if (quote.start >= from && quote.start < to)
            return quote;
    return std::nullopt;
}

}
