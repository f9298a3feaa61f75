#pragma once

#include <QObject>
#include <QTimer>
#include <QUuid>
#include <optional>

class ChatModel;
class InputBar;
class QToolButton;
class VoiceInput;

// Speaking instead of typing in the chat: the dictation button fills the input as words
// are recognised and sends on the second press; the talk button starts a hands-free loop
// that sends at each pause, reads the answer aloud and listens again.
class VoiceControls : public QObject {
    Q_OBJECT
public:
    VoiceControls(ChatModel& model, InputBar& bar, QObject* parent = nullptr);

    VoiceInput& voice() { return *m_voice; }
    bool talkMode() const { return m_talkMode; }
    QToolButton* micButton() const { return m_mic; }
    QToolButton* talkButton() const { return m_talk; }
    // Whether the talk button shows that the chat listens or speaks in talk mode.
    bool talkAnimating() const { return m_pulse.isActive(); }

    void pressMic();
    void pressTalk();

    // The answer as talk mode reads it: without Markdown links and without "**".
    static QString spokenText(const QString& answer);

private:
    void startListening();
    void finishListening();
    void speakAnswer();
    void speechChanged();
    void speechFailed(const QUuid& id);
    void showError();
    void clearErrors();
    void setTalkMode(bool on);
    void sync();
    void pulse();

    ChatModel& m_model;
    InputBar& m_bar;
    VoiceInput* m_voice;
    QToolButton* m_mic;
    QToolButton* m_talk;
    bool m_talkMode = false;
    bool m_starting = false;
    QTimer m_pulse;
    int m_pulseStep = 0;
    std::optional<QUuid> m_spokenID;
    std::optional<QString> m_outputError;
};
