#pragma once

#include "app/AppInbox.h"
#include "documents/GeneratedFile.h"

#include <QWidget>
#include <functional>

class ChatModel;
class InputBar;
class MessageList;

// The chat tab: the model's readiness on top, the conversation, and the input bar. It owns
// the chat's model for as long as it lives, saves the chat whenever a turn ends, and takes
// requests from outside (the app's URLs) into its input, where they wait for Send.
class ChatView : public QWidget {
    Q_OBJECT
public:
    // Asks where a file should be saved; an empty path means the user cancelled.
    using SavePathChooser = std::function<QString(QWidget* parent, const GeneratedFile& file)>;

    explicit ChatView(QWidget* parent = nullptr);

    ChatModel& model() { return *m_model; }
    MessageList* messageList() const { return m_list; }
    InputBar* inputBar() const { return m_inputBar; }
    void setSavePathChooser(SavePathChooser chooser) { m_chooseSavePath = std::move(chooser); }

    // The phrase naming the language a text is to be translated into ("auf Englisch"):
    // the UI language for a foreign text, else English, or German for an English UI.
    static QString targetPhrase(const QString& text);

private:
    QWidget* makeHeader();
    void takeInboxItem();
    void handleInbox(const AppInbox::Item& item);
    void focusInput();
    void saveFile(const GeneratedFile& file);

    ChatModel* m_model;
    MessageList* m_list;
    InputBar* m_inputBar;
    SavePathChooser m_chooseSavePath;
};
