#pragma once

#include "engine/Lang.h"

#include <QStringList>
#include <QWidget>

class ChatModel;
class QPushButton;
class SymbolLabel;

// What the chat shows before its first message: the assistant's avatar, a greeting, what
// it can do, how much core knowledge is active, how many saved chats wait, and four
// example prompts; a click on one puts it into the input field, where Return sends it.
class EmptyChatState : public QWidget {
    Q_OBJECT
public:
    EmptyChatState(ChatModel& model, const QStringList& examples, QWidget* parent = nullptr);

    // The four example prompts of a language.
    static QStringList examples(Lang lang);
    static QString coreText(int notes);
    static QString savedChatsText(int chats);

    // The lines as shown; empty while hidden.
    QString shownCoreLine() const;
    QString shownSavedChatsLine() const;
    QList<QPushButton*> exampleButtons() const { return m_exampleButtons; }

signals:
    // An example now fills the input: the keyboard belongs there.
    void exampleChosen();

private:
    QWidget* makeSavedChatsTile();
    void addExamples(const QStringList& examples);
    void syncCoreLine();
    void syncSavedChatsLine();

    ChatModel& m_model;
    SymbolLabel* m_core;
    QWidget* m_savedTile;
    SymbolLabel* m_saved;
    QList<QPushButton*> m_exampleButtons;
};
