#pragma once

#include <QWidget>
#include <optional>

class Announcer;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TranslatorBubble;
class TranslatorModel;

// The translator tab: the language bar, the conversation of bubbles with the live line,
// the typed input with a send button per speaker, and a microphone per speaker.
class TranslatorView : public QWidget {
    Q_OBJECT
public:
    explicit TranslatorView(QWidget* parent = nullptr);

    TranslatorModel& model() { return *m_model; }
    QComboBox* firstPicker() const { return m_firstPicker; }
    QComboBox* secondPicker() const { return m_secondPicker; }
    QToolButton* swapButton() const { return m_swap; }
    QToolButton* speakAloudButton() const { return m_speakAloud; }
    QToolButton* clearButton() const { return m_clear; }
    QLineEdit* typedField() const { return m_typed; }
    QPushButton* sendButton(bool first) const { return first ? m_sendFirst : m_sendSecond; }
    QPushButton* micButton(bool first) const { return first ? m_micFirst : m_micSecond; }
    QWidget* emptyState() const { return m_emptyState; }
    QLabel* liveLine() const { return m_live; }
    QLabel* errorLine() const { return m_error; }
    QLabel* fallbackTip() const { return m_fallbackTip; }
    QList<TranslatorBubble*> bubbles() const { return m_bubbles; }
    // Tells screen readers each translation as it shows.
    Announcer* announcer() const { return m_announcer; }
    Announcer* failureAnnouncer() const { return m_failureAnnouncer; }

    // Sends the typed text as the first or the second speaker's.
    void send(bool first);
    // The colour of the second speaker's bubbles and microphone: the theme's third glow.
    static QColor partnerColor();

private:
    QWidget* makeLanguageBar();
    QWidget* makeConversation();
    QWidget* makeMicBar();
    QComboBox* makePicker(QWidget* parent);
    QPushButton* makeMic(bool first, QWidget* parent);
    void syncLanguages();
    void syncTurns();
    void syncLive();
    void syncButtons();
    void syncMic(bool first);
    void setEnabledKeepingFocus(QWidget* control, bool enabled);
    // What a screen reader hears for a side's send and microphone buttons.
    static QString sendName(const QString& language);
    static QString speakName(const QString& language);
    void syncNotes();
    void syncEmptySymbol();
    // Repaints what the theme colours: the bubbles, the microphones and the empty state's symbol.
    void applyTheme();
    void scrollToEnd();

    TranslatorModel* m_model;
    QComboBox* m_firstPicker;
    QComboBox* m_secondPicker;
    QToolButton* m_swap;
    QToolButton* m_speakAloud;
    QToolButton* m_clear;
    QScrollArea* m_scroller;
    QVBoxLayout* m_turnsColumn;
    QWidget* m_emptyState;
    QLabel* m_emptySymbol;
    QLabel* m_live;
    QList<TranslatorBubble*> m_bubbles;
    Announcer* m_announcer;
    Announcer* m_failureAnnouncer;
    std::optional<QString> m_toldError;
    QLabel* m_error;
    QLabel* m_fallbackTip;
    QLabel* m_modelNote;
    QLineEdit* m_typed;
    QPushButton* m_sendFirst;
    QPushButton* m_sendSecond;
    QPushButton* m_micFirst;
    QPushButton* m_micSecond;
};
