#pragma once

#include <QDialog>

class AppBackdrop;
class AppSettings;
class InstructionsField;
class QToolButton;

// The whole settings form: the switches, the instructions with a way back to the default,
// the PDF logo, and what the app is (version, model, donation link, the maker's site).
class SettingsView : public QDialog {
    Q_OBJECT
public:
    explicit SettingsView(AppSettings& settings, QWidget* parent = nullptr);

    InstructionsField* instructionsField() const { return m_instructions; }
    QToolButton* restoreDefaultButton() const { return m_restore; }
    QToolButton* donationButton() const { return m_donation; }
    QToolButton* makerSiteButton() const { return m_makerSite; }
    static QString versionText();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* section(const QString& header, QWidget* content, const QString& footer = {});
    QWidget* makeInstructions();
    QWidget* makeAbout();
    void syncRestoreButton();

    AppSettings& m_settings;
    AppBackdrop* m_backdrop;
    InstructionsField* m_instructions;
    QToolButton* m_restore;
    QToolButton* m_donation;
    QToolButton* m_makerSite;
};
