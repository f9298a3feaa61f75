/*
 * Answers Qt's lookups from two sources, the shipped catalogue file first and then the m_added
 * table. The constructor fills the table, for Swedish alone; load() looks for the file and notes
 * in m_shipped whether one was found, and until then translate() uses only the table.
 */
#include "app/QtCatalogue.h"

#include <QLibraryInfo>

namespace {

// Context and source form the lookup key and must equal Qt's strings byte for byte, down to the
// "&" and the space at the end of "Show ".
struct Text {
    const char* context;
    const char* source;
    const char* translation;
};

// What a file dialog shows that Debian's Swedish catalogue leaves in English.
constexpr Text swedishTexts[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Open", "Öppna"},
    {"QPlatformTheme", "Save", "Spara"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "&No", "&Nej"},
    {"QFileDialog", "Look in:", "Leta i:"},
    {"QFileDialog", "Go back", "Gå bakåt"},
    {"QFileDialog", "Go forward", "Gå framåt"},
    {"QFileDialog", "Go to the parent directory", "Gå till överordnad mapp"},
    {"QFileDialog", "Create a New Folder", "Skapa en ny mapp"},
    {"QFileDialog", "Change to list view mode", "Byt till listvy"},
    {"QFileDialog", "Change to detail view mode", "Byt till detaljerad vy"},
    {"QFileDialog", "Sidebar", "Sidofält"},
    {"QFileDialog", "List of places and bookmarks", "Lista över platser och bokmärken"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "&New Folder", "&Ny mapp"},
    {"QFileDialog", "Show ", "Visa "},
    {"QFileDialog", "Recent Places", "Senaste platser"},
    {"QFileDialog", "&Choose", "&Välj"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vill du verkligen ta bort \"%1\"?"},
    {"QFileSystemModel", "Computer", "Dator"},
    {"QAbstractFileIconProvider", "Drive", "Enhet"},
    {"QAbstractFileIconProvider", "Folder", "Mapp"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "Shortcut", "Genväg"},
    {"QAbstractFileIconProvider", "Unknown", "Okänd"},
};

}

QtCatalogue::QtCatalogue(Lang lang) : m_lang(lang) {
    if (lang != Lang::sv)
        return;
    for (const Text& text : swedishTexts)
        m_added.insert({QByteArray(text.context), QByteArray(text.source)}, QString::fromUtf8(text.translation));
}

// German comes as qtbase_de; Swedish only in the older catalogue of all of Qt.
bool QtCatalogue::load() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& catalogue : {QStringLiteral("qtbase_"), QStringLiteral("qt_")}) {
        // The first catalogue that loads ends the search, so with qtbase_de found, qt_de is not
        // tried.
        if (QTranslator::load(catalogue + m_lang.rawValue(), folder)) {
            m_shipped = true;
            break;
        }
    }
    // True for Swedish even without a file, as the table has entries.
    return !isEmpty();
}

// Overridden because the base class knows only its file and would call a catalogue with added
// texts alone empty.
bool QtCatalogue::isEmpty() const {
    return !m_shipped && m_added.isEmpty();
}

QString QtCatalogue::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const {
    const QString shipped = m_shipped ? QTranslator::translate(context, sourceText, disambiguation, n) : QString();
    if (!shipped.isEmpty())
        return shipped;
    // The table ignores disambiguation and number. A missing key gives a null string, which tells
    // Qt to look further and finally show the source text.
    return m_added.value({QByteArray(context), QByteArray(sourceText)});
}
