/*
 * Builds a four-entry menu in which every entry and openAsk() end in the same opener callback, so
 * the caller decides what opening means. The texts follow one language source, asked again at each
 * retranslate(), which runs in the constructor and before the menu shows. Both callbacks must be
 * non-empty, since calling an empty std::function throws.
 */
#include "TrayMenu.h"

#include "WidgetLanguage.h"

#include <QIcon>

namespace {

const QUrl& scanUrl() {
    static const QUrl url(QStringLiteral("velmora://scan"));
    return url;
}

const QUrl& translateUrl() {
    static const QUrl url(QStringLiteral("velmora://translate"));
    return url;
}

const QUrl& clipboardUrl() {
    static const QUrl url(QStringLiteral("velmora://clipboard"));
    return url;
}

}  // namespace

TrayMenu::TrayMenu(UrlOpener opener, LanguageSource languages, QObject* parent)
    : QObject(parent), m_opener(std::move(opener)), m_languages(std::move(languages)) {
    addEntry(QStringLiteral("Fragen"), QStringLiteral("Ask"), QStringLiteral("Fråga"),
             QStringLiteral("dialog-question"), askUrl());
    addEntry(QStringLiteral("Scannen"), QStringLiteral("Scan"), QStringLiteral("Skanna"),
             QStringLiteral("scanner"), scanUrl());
    addEntry(QStringLiteral("Übersetzen"), QStringLiteral("Translate"),
             QStringLiteral("Översätt"), QStringLiteral("preferences-desktop-locale"),
             translateUrl());
    addEntry(QStringLiteral("Kopiertes"), QStringLiteral("Clipboard"), QStringLiteral("Urklipp"),
             QStringLiteral("edit-paste"), clipboardUrl());
    // The user's language may have changed since the menu was last shown.
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayMenu::retranslate);
    // addEntry() sets the English texts; this puts the user's language in place before the first
    // showing.
    retranslate();
}

QUrl TrayMenu::askUrl() {
    static const QUrl url(QStringLiteral("velmora://ask"));
    return url;
}

// The menu is a member: the caller must not delete it, nor use it after this object is gone.
QMenu* TrayMenu::menu() {
    return &m_menu;
}

void TrayMenu::openAsk() {
    m_opener(askUrl());
}

QString TrayMenu::text(const QString& german, const QString& english,
                       const QString& swedish) const {
    return WidgetLanguage::pick(german, english, swedish, m_languages());
}

void TrayMenu::retranslate() {
    for (const Entry& entry : m_entries)
        entry.action->setText(text(entry.german, entry.english, entry.swedish));
}

void TrayMenu::addEntry(const QString& german, const QString& english, const QString& swedish,
                        const QString& iconName, const QUrl& url) {
    QAction* action = m_menu.addAction(QIcon::fromTheme(iconName), english);
    // The URL is captured by value, so the click does not depend on the argument's lifetime.
    connect(action, &QAction::triggered, this, [this, url] { m_opener(url); });
    m_entries.append({action, german, english, swedish});
}
