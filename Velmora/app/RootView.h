#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTabWidget>

class Announcer;
class ChatView;
class QHBoxLayout;
class SplashView;

// The window's content: the chat, core-knowledge and translator tabs under a toolbar with
// the maker's logo, the donation link and the version, and at start the splash over all of
// it. A request from outside brings the tab forward that carries it out. The toolbar shares
// the tabs' row while all fits in it, and takes its own row above them in a narrow window.
class RootView : public QWidget {
    Q_OBJECT
public:
    enum Tab { chatTab = 0, coreKnowledgeTab = 1, translatorTab = 2 };

    explicit RootView(QWidget* parent = nullptr);
    ~RootView() override;

    QTabWidget* tabs() const { return m_tabs; }
    int count() const { return m_tabs->count(); }
    QString tabText(int index) const { return m_tabs->tabText(index); }
    QWidget* widget(int index) const { return m_tabs->widget(index); }
    int currentIndex() const { return m_tabs->currentIndex(); }
    void setCurrentIndex(int index) { m_tabs->setCurrentIndex(index); }
    QTabBar* tabBar() const { return m_tabs->tabBar(); }
    // The row of the logo, the donation link and the version while it lies above the tabs.
    QWidget* toolbarRow() const { return m_toolbarRow; }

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
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTabForRequest();
    void handRequestToChat();
    void bringForward();
    void addToolbar();
    // Beside the tabs when the logo, the tabs and the trailing items fit in one row; else above.
    void arrangeToolbar();
    void endSplash(bool animated);
    void releaseKeyboard(SplashView* splash);
    void announceTabName();
    // Ctrl+Tab and Ctrl+Shift+Tab change the tab from every control of the window.
    void stepPage(int step);
    // Where the keyboard goes in a page it has not been in.
    QWidget* entryOf(QWidget* page) const;

    QWidget* m_toolbarRow;
    QHBoxLayout* m_toolbarLayout;
    QWidget* m_logo;
    QTabWidget* m_tabs;
    QWidget* m_trailing = nullptr;
    ChatView* m_chat;
    QList<Announcer*> m_pageAnnouncers;  // by page, the page Ctrl+Tab opened
    SplashView* m_splash = nullptr;
    bool m_splashShown = false;
    QHash<QWidget*, QPointer<QWidget>> m_lastFocus;  // by page, the control the keyboard was on last
    QMetaObject::Connection m_focusHook;
};
