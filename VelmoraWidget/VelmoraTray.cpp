/*
 * Joins the system tray icon to the menu: clicks reach the menu's opener, and the tooltip takes
 * its language from the menu's source. The constructor sets everything up but leaves the icon
 * hidden until show(). The icon does not own its context menu; m_menu is declared before m_icon,
 * so it is destroyed after it.
 */
#include "VelmoraTray.h"

#include "AuroraIcon.h"

VelmoraTray::VelmoraTray(TrayMenu::UrlOpener opener, TrayMenu::LanguageSource languages,
                         QObject* parent)
    : QObject(parent), m_menu(std::move(opener), std::move(languages)) {
    m_icon.setIcon(AuroraIcon::icon());
    m_icon.setContextMenu(m_menu.menu());
    connect(&m_icon, &QSystemTrayIcon::activated, this, &VelmoraTray::onActivated);
    // A changed language reaches the tooltip when the menu next opens.
    connect(m_menu.menu(), &QMenu::aboutToShow, this, &VelmoraTray::updateToolTip);
    updateToolTip();
}

QSystemTrayIcon& VelmoraTray::trayIcon() {
    return m_icon;
}

TrayMenu& VelmoraTray::trayMenu() {
    return m_menu;
}

void VelmoraTray::show() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon.show();
}

void VelmoraTray::onActivated(QSystemTrayIcon::ActivationReason reason) {
    // Trigger is the plain click; the other reasons, such as a middle click, do nothing here.
    if (reason == QSystemTrayIcon::Trigger)
        m_menu.openAsk();
}

void VelmoraTray::updateToolTip() {
    const QString control = m_menu.text(QStringLiteral("Frag Velmora"), QStringLiteral("Ask Velmora"),
                                        QStringLiteral("Fråga Velmora"));
    const QString tagline = m_menu.text(QStringLiteral("Lokal und privat"),
                                        QStringLiteral("Local and private"),
                                        QStringLiteral("Lokal och privat"));
    m_icon.setToolTip(control + u'\n' + tagline);
}
