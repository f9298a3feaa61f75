#pragma once

#include <QWidget>

class AppSettings;
class QCheckBox;

// The five switches of the assistant: tools, Wikipedia, web search, the current location
// and automatic notes. Each shows its setting and writes it when flipped.
class SettingsToggles : public QWidget {
    Q_OBJECT
public:
    explicit SettingsToggles(AppSettings& settings, QWidget* parent = nullptr);

    QList<QCheckBox*> switches() const { return m_switches; }

private:
    QList<QCheckBox*> m_switches;
};
