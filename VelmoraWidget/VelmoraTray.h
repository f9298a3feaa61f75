#pragma once

#include "TrayMenu.h"

#include <QObject>
#include <QSystemTrayIcon>

// The tray icon: its menu holds the widget's buttons, a left click does what the control does.
class VelmoraTray : public QObject {
    Q_OBJECT

public:
    VelmoraTray(TrayMenu::UrlOpener opener, TrayMenu::LanguageSource languages,
                QObject* parent = nullptr);

    QSystemTrayIcon& trayIcon();
    TrayMenu& trayMenu();
    void show();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void updateToolTip();

    TrayMenu m_menu;
    QSystemTrayIcon m_icon;
};
