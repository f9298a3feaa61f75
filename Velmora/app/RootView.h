#pragma once

#include <QTabWidget>

class ChatView;
class SplashView;

// The window's content: the chat, core-knowledge and translator tabs under a toolbar with
// the maker's logo, the donation link and the version, and at start the splash over all of
// it. A request from outside brings the tab forward that carries it out.
class RootView : public QTabWidget {
    Q_OBJECT
public:
    enum Tab { chatTab = 0, coreKnowledgeTab = 1, translatorTab = 2 };

    explicit RootView(QWidget* parent = nullptr);

    static constexpr int minimumWidthPx = 520;
    static constexpr int minimumHeightPx = 560;
    static constexpr int splashExitMilliseconds = 600;

    ChatView* chatView() const { return m_chat; }
    SplashView* splash() const { return m_splash; }
    // Lays the splash over the window; once per start.
    void showSplash();
    // A URL the desktop or a later start handed to the app: it becomes a request in the
    // inbox (or nothing, for a URL not of our scheme), and the window comes forward.
    void openURL(const QString& url);
    // A line a later start sent: a service request goes to the inbox as it is, anything
    // else is taken as a URL.
    void receive(const QString& message);

    // The texts of the toolbar.
    static QString versionText();
    static QString versionHelp();
    static QString makerHelp();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTabForRequest();
    void handRequestToChat();
    void bringForward();
    void addToolbar();
    void endSplash(bool animated);

    ChatView* m_chat;
    SplashView* m_splash = nullptr;
    bool m_splashShown = false;
};
