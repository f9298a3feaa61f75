/*
 * Builds the address line with one joining helper used twice, first inside each half and then
 * between the halves, so an empty half takes its separator with it.
 */
#include "platform/maps/PostalLine.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// The non-empty parts, trimmed, joined by the separator.
QString joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    }
    return kept.join(separator);
}

}

namespace PostalLine {

std::optional<QString> join(const QString& street, const QString& number, const QString& postcode,
                            const QString& town) {
    // Without number and postcode, "Storgatan" and "Lund" give "Storgatan, Lund".
    const QString line = joined({joined({street, number}, u" "_s), joined({postcode, town}, u" "_s)}, u", "_s);
    return line.isEmpty() ? std::nullopt : std::optional(line);
}

}
