#pragma once

#include <QTabWidget>

class ChatView;

// The window's content: the chat, core-knowledge and translator tabs. A request from
// outside brings the tab forward that carries it out.
class RootView : public QTabWidget {
    Q_OBJECT
public:
    enum Tab { chatTab = 0, coreKnowledgeTab = 1, translatorTab = 2 };

    explicit RootView(QWidget* parent = nullptr);

    static constexpr int minimumWidthPx = 520;
    static constexpr int minimumHeightPx = 560;

    ChatView* chatView() const { return m_chat; }
    // A URL the desktop or a later start handed to the app: it becomes a request in the
    // inbox (or nothing, for a URL not of our scheme), and the window comes forward.
    void openURL(const QString& url);

private:
    void showTabForRequest();

    ChatView* m_chat;
};
