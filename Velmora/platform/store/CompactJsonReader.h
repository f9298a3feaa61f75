#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <optional>

// Checks that the text of one JSON object is exactly what CompactJsonObject writes for
// it, member by member in the writer's order, so that text can be kept instead of being
// written again. Values are only checked for their form: the caller decoded them before.
class CompactJsonReader {
public:
    explicit CompactJsonReader(QByteArrayView object);

    // The member's value is exactly `value` (a number or Boolean as the writer writes it).
    CompactJsonReader& literal(QLatin1StringView key, QByteArrayView value);
    // A string in the writer's escapes: short ones where JSON has them, \u00xx for other
    // control characters, everything else as it stands.
    CompactJsonReader& string(QLatin1StringView key);
    // A string of an id in its canonical upper-case form.
    CompactJsonReader& uuid(QLatin1StringView key);
    // Every member matched and the object ends here.
    bool matchesWhole() const;

    // The texts of the elements of each array member of the object, by member name, in
    // one pass; nothing when the text is no compact object (white space outside strings)
    // or names a member twice. The text must be valid JSON.
    using Arrays = QHash<QByteArrayView, QList<QByteArrayView>>;
    static std::optional<Arrays> arrays(QByteArrayView object);

private:
    bool takeKey(QLatin1StringView key);
    bool take(QByteArrayView expected);

    QByteArrayView m_rest;
    bool m_ok = true;
    bool m_first = true;
};
