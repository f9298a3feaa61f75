#pragma once

#include <QWidget>

class InstructionsField;
class ModelFileButton;
class PDFLogoSetting;
class ElidedLabel;
class QLabel;
class QScrollArea;
class QToolButton;
class SettingsToggles;

// The settings that open in place under the chat's header: the instructions every new
// session starts with, the tool switches, the PDF logo and the model file, and a link to
// the whole settings form. Every change is stored at once. It asks for the height of all
// its controls; given less, it scrolls, and every control keeps its size.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    InstructionsField* instructionsField() const { return m_instructions; }
    SettingsToggles* toggles() const { return m_toggles; }
    PDFLogoSetting* logoSetting() const { return m_logo; }
    ModelFileButton* modelFileButton() const { return m_chooseModel; }
    QToolButton* moreLink() const { return m_more; }
    // The red line shown while the settings file cannot be written; empty when hidden.
    QString shownWriteFailure() const;

signals:
    void moreRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The height all of the content takes at the panel's width.
    int contentHeight(int width) const;
    QWidget* makeModelRow(QWidget* parent);
    void syncModelFile();
    void syncWriteFailure();
    void syncMoreLink();

    InstructionsField* m_instructions;
    QLabel* m_writeFailure;
    SettingsToggles* m_toggles;
    PDFLogoSetting* m_logo;
    ElidedLabel* m_modelFile;
    ModelFileButton* m_chooseModel;
    QToolButton* m_more;
    QScrollArea* m_scroller;
};
