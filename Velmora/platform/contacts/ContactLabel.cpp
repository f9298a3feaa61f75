/*
 * Translates between vCard types, raw labels and the words shown to the user. fromTypes() writes a
 * built-in name in the raw form, and localized() takes it out again and looks it up in one table.
 * A name fromTypes() gives therefore needs a row there, or it is shown untranslated.
 */
#include "platform/contacts/ContactLabel.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace ContactLabel {

namespace {

struct Known {
    const char16_t* name;  // inside "_$!<…>!$_"
    const char* de;
    const char* en;
    const char* sv;
};

constexpr std::array<Known, 10> known{{
    {u"Mobile", "Mobil", "mobile", "mobil"},
    {u"iPhone", "iPhone", "iPhone", "iPhone"},
    {u"Home", "Privat", "home", "hem"},
    {u"Work", "Arbeit", "work", "arbete"},
    {u"Main", "Hauptnummer", "main", "huvudnummer"},
    {u"HomeFAX", "Fax privat", "home fax", "fax hem"},
    {u"WorkFAX", "Fax Arbeit", "work fax", "fax arbete"},
    {u"OtherFAX", "Weiteres Fax", "other fax", "annan fax"},
    {u"Pager", "Pager", "pager", "personsökare"},
    {u"Other", "Andere", "other", "annan"},
}};

QString raw(const char16_t* name) {
    return u"_$!<"_s + QString::fromUtf16(name) + u">!$_"_s;
}

QString inner(const QString& rawLabel) {
    if (rawLabel.startsWith(u"_$!<"_s) && rawLabel.endsWith(u">!$_"_s))
        return rawLabel.mid(4, rawLabel.size() - 8);
    return {};
}

}

std::optional<QString> fromTypes(const QStringList& types) {
    auto has = [&](const char16_t* type) { return types.contains(QString::fromUtf16(type), Qt::CaseInsensitive); };
    // Fax goes first because it combines with the place: "fax" and "work" give WorkFAX, where the
    // table below would find plain Work. With both places given, home wins.
    if (has(u"fax"))
        return raw(has(u"home") ? u"HomeFAX" : has(u"work") ? u"WorkFAX" : u"OtherFAX");
    // The order decides between several types, the more telling first: "home" with "cell" becomes
    // Mobile.
    const std::array<std::pair<const char16_t*, const char16_t*>, 8> byType{{
        {u"pager", u"Pager"}, {u"iphone", u"iPhone"}, {u"cell", u"Mobile"}, {u"mobile", u"Mobile"},
        {u"main", u"Main"}, {u"home", u"Home"}, {u"work", u"Work"}, {u"other", u"Other"},
    }};
    for (const auto& [type, name] : byType)
        if (has(type))
            return raw(name);
    return std::nullopt;
}

QString localized(const QString& rawLabel, QLocale::Language language) {
    const QString name = inner(rawLabel);
    if (name.isEmpty())
        return rawLabel;
    for (const Known& entry : known) {
        if (name == QString::fromUtf16(entry.name)) {
            const char* text = language == QLocale::German ? entry.de : language == QLocale::Swedish ? entry.sv : entry.en;
            return QString::fromUtf8(text);
        }
    }
    // A built-in name without a row loses its wrapper: "_$!<School>!$_" is shown as "School".
    return name;
}

}
