#include "app/RootView.h"

#include "app/AppInbox.h"
#include "ui/settings/AppInfo.h"
#include "ui/settings/Donation.h"
#include "ui/theme/Palette.h"
#include "app/ServiceCommand.h"
#include "app/SplashView.h"
#include "engine/Lang.h"
#include "translator/TranslatorView.h"
#include "ui/Accessibility.h"
#include "ui/Animations.h"
#include "ui/Announcer.h"
#include "ui/FileDialogColumns.h"
#include "ui/Look.h"
#include "ui/ReturnPresses.h"
#include "ui/SymbolHelp.h"
#include "ui/Symbols.h"
#include "ui/brand/KelvaroLogo.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/memory/ContextView.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int tabSymbolSize = 16;
constexpr qreal logoHeight = 22;
constexpr int toolbarRowMargin = 6;
constexpr int frameAllowancePx = 32;  // the window manager's title bar
constexpr int logoRoomBelow = 4;
const QColor donationBrown = QColor::fromRgbF(0.75f, 0.45f, 0.15f);

QPushButton* linkButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget* logoButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("makerLogo"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    SymbolHelp::set(button, RootView::makerHelp(), KelvaroLogo::accessibleLabel());
    const QColor ink = KelvaroLogo::ink(false, Palette::isDark());
    button->setIcon(KelvaroLogo::pixmap(logoHeight, ink, parent->devicePixelRatioF()));
    button->setIconSize(KelvaroLogo::logoSize(logoHeight).toSize() + QSize(1, 1));
    // Room below, so that the mark's last bar keeps clear of the tab bar's line.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0 8px %1px 8px; }").arg(logoRoomBelow));
    QObject::connect(button, &QToolButton::clicked, [] { QDesktopServices::openUrl(Donation::makerSite()); });
    return button;
}

QWidget* trailingItems(QWidget* parent) {
    auto* items = new QWidget(parent);
    auto* row = new QHBoxLayout(items);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    const QFont callout = Look::font(Look::TextStyle::callout);

    QPushButton* donate = linkButton(items);
    donate->setObjectName(QStringLiteral("donation"));
    donate->setText(Donation::label());
    donate->setFont(callout);
    donate->setIcon(Symbols::icon(QStringLiteral("cup.and.saucer.fill"), QFontMetrics(callout).height(), donationBrown,
                                  items->devicePixelRatioF()));
    donate->setToolTip(Donation::help());
    // The cup keeps the brown; the words take it as deep as they need to read.
    donate->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: %1; }").arg(Look::readable(donationBrown).name()));
    QObject::connect(donate, &QPushButton::clicked, [] { QDesktopServices::openUrl(Donation::url()); });
    row->addWidget(donate);

    auto* version = new QLabel(RootView::versionText(), items);
    version->setObjectName(QStringLiteral("version"));
    version->setFont(callout);
    version->setToolTip(RootView::versionHelp());
    version->setContentsMargins(12, 0, 12, 0);
    version->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Look::setForeground(version, Look::secondary());
    row->addWidget(version);
    return items;
}
}

RootView::RootView(QWidget* parent)
    : QWidget(parent), m_toolbarRow(new QWidget(this)), m_toolbarLayout(new QHBoxLayout(m_toolbarRow)),
      m_logo(logoButton(m_toolbarRow)), m_tabs(new QTabWidget(this)) {
    ReturnPresses::install();
    FileDialogColumns::install();
    setMinimumSize(minimumWidthPx, minimumHeightPx);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbarRow);
    column->addWidget(m_tabs, 1);
    m_toolbarRow->setObjectName(QStringLiteral("toolbarRow"));
    m_toolbarLayout->setContentsMargins(0, toolbarRowMargin, 0, toolbarRowMargin);
    m_toolbarLayout->addStretch(1);
    m_tabs->setDocumentMode(true);
    // The tab bar takes the keyboard, not the nameless frame around the tabs; the frame's
    // policy passes on to the bar, which gets its own back.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setFocusPolicy(Qt::TabFocus);
    Accessibility::focusTabsWithBar(m_tabs->tabBar());
    // The tab is chosen before the request is taken out of the inbox for the chat.
    connect(&AppInbox::shared(), &AppInbox::itemChanged, this, &RootView::showTabForRequest);
    connect(&AppInbox::shared(), &AppInbox::itemChanged, this, &RootView::handRequestToChat);
    // The keyboard reads the toolbar with the tabs it stands beside, the logo before them (made
    // first) and the donation after them, not among the chat's controls (made after it).
    addToolbar();
    const QColor ink = palette().color(QPalette::WindowText);
    m_chat = new ChatView(m_tabs);
    // A request that came before the window existed (the URL of the first start) goes to
    // the chat too, once the window is built.
    if (AppInbox::shared().item())
        QTimer::singleShot(0, this, &RootView::handRequestToChat);
    m_tabs->addTab(m_chat,
                   Symbols::icon(QStringLiteral("bubble.left.and.bubble.right"), tabSymbolSize, ink, devicePixelRatioF()),
                   Lang::t(QStringLiteral("Chat"), QStringLiteral("Chat"), QStringLiteral("Chatt")));
    m_tabs->addTab(new ContextView, Symbols::icon(QStringLiteral("pin"), tabSymbolSize, ink, devicePixelRatioF()),
                   Lang::t(QStringLiteral("Grundwissen"), QStringLiteral("Core knowledge"), QStringLiteral("Grundkunskap")));
    m_tabs->addTab(new TranslatorView(m_tabs),
                   Symbols::icon(QStringLiteral("character.bubble"), tabSymbolSize, ink, devicePixelRatioF()),
                   Lang::t(QStringLiteral("Übersetzer"), QStringLiteral("Translator"), QStringLiteral("Översättare")));
    // One for each page: a screen reader that falls behind reads a notification's text when it
    // comes to it, and by then a shared one named the page after it.
    for (int index = 0; index < count(); ++index)
        m_pageAnnouncers.append(new Announcer(this));
    connect(m_tabs, &QTabWidget::currentChanged, this, &RootView::announceTabName);
    // Shortcuts come before the control with the keyboard, which may take the keys for
    // itself (a combo box searches its entries for a typed Tab).
    const auto pageKey = [this](QKeyCombination key, int step) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, step] { stepPage(step); });
    };
    pageKey(Qt::ControlModifier | Qt::Key_Tab, 1);
    pageKey(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, -1);
    m_focusHook = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_tabs->currentWidget() && m_tabs->currentWidget()->isAncestorOf(now))
            m_lastFocus.insert(m_tabs->currentWidget(), now);
    });
    showTabForRequest();
}

// ~QWidget moves the keyboard off a focused control after this has run: the hook must not
// hear that move on a half-destroyed view.
RootView::~RootView() {
    disconnect(m_focusHook);
}

// A screen reader names the tab list after the open tab; it hears the new name only when told.
void RootView::announceTabName() {
    QAccessibleEvent changed(m_tabs->tabBar(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// The keyboard goes on in the page it comes to, where the user was last or, the first time,
// where one writes; on the tab list it stays there.
void RootView::stepPage(int step) {
    const bool onTabList = QApplication::focusWidget() == tabBar();
    const int index = (currentIndex() + step + count()) % count();
    QWidget* page = widget(index);
    // Taken before the page shows, which puts the keyboard on its first control.
    QPointer<QWidget> entry = m_lastFocus.value(page);
    setCurrentIndex(index);
    if (onTabList)
        return;
    // Back where it was, the keyboard finds things as it left them (the caret in an answer).
    const bool returning = entry && entry->isVisible() && entry->isEnabled() && page->isAncestorOf(entry);
    if (!returning)
        entry = entryOf(page);
    if (entry)
        entry->setFocus(returning ? Qt::OtherFocusReason : Qt::TabFocusReason);
    // A screen reader names the control the keyboard came to, not the page around it.
    m_pageAnnouncers.at(index)->say(tabText(index));
}

QWidget* RootView::entryOf(QWidget* page) const {
    if (page == m_chat)
        return m_chat->inputBar()->field();
    if (auto* translator = qobject_cast<TranslatorView*>(page))
        return translator->typedField();
    return nullptr;
}

QString RootView::versionText() {
    return QStringLiteral("v") + AppInfo::version() + QStringLiteral(" (") + AppInfo::build() + u')';
}

QString RootView::versionHelp() {
    return QStringLiteral("Velmora ") + AppInfo::version() + QStringLiteral(", Build ") + AppInfo::build();
}

QString RootView::makerHelp() {
    const QString host = Donation::makerDomain();
    return Lang::t(host + QStringLiteral(" im Browser öffnen"), QStringLiteral("Open ") + host + QStringLiteral(" in the browser"),
                   QStringLiteral("Öppna ") + host + QStringLiteral(" i webbläsaren"));
}

// The logo leading, donation and version trailing.
void RootView::addToolbar() {
    m_trailing = trailingItems(m_toolbarRow);
    m_toolbarLayout->insertWidget(0, m_logo);
    m_toolbarLayout->addWidget(m_trailing);
    arrangeToolbar();
}

void RootView::arrangeToolbar() {
    const int needed = m_logo->sizeHint().width() + m_tabs->tabBar()->sizeHint().width() + m_trailing->sizeHint().width();
    const bool besideTabs = needed <= width();
    if (besideTabs == (m_tabs->cornerWidget(Qt::TopLeftCorner) == m_logo))
        return;
    if (besideTabs) {
        m_tabs->setCornerWidget(m_logo, Qt::TopLeftCorner);
        m_tabs->setCornerWidget(m_trailing, Qt::TopRightCorner);
    } else {
        m_tabs->setCornerWidget(nullptr, Qt::TopLeftCorner);
        m_tabs->setCornerWidget(nullptr, Qt::TopRightCorner);
        m_toolbarLayout->insertWidget(0, m_logo);
        m_toolbarLayout->addWidget(m_trailing);
    }
    m_toolbarRow->setVisible(!besideTabs);
    m_logo->show();
    m_trailing->show();
}

void RootView::showSplash() {
    if (m_splashShown)
        return;
    m_splashShown = true;
    m_splash = new SplashView([this] { endSplash(true); }, this);
    m_splash->setGeometry(rect());
    m_splash->show();
    m_splash->raise();
    // Keys pressed before the window shows reach the splash alone.
    m_splash->setFocus(Qt::OtherFocusReason);
}

void RootView::endSplash(bool animated) {
    if (!m_splash)
        return;
    SplashView* splash = m_splash;
    m_splash = nullptr;
    splash->setAttribute(Qt::WA_TransparentForMouseEvents);
    releaseKeyboard(splash);
    if (!animated) {
        splash->deleteLater();
        return;
    }
    QVariantAnimation* exit = Animations::easedInOut(splash, splashExitMilliseconds);
    connect(exit, &QVariantAnimation::valueChanged, splash,
            [splash](const QVariant& value) { splash->setExitProgress(value.toReal()); });
    connect(exit, &QVariantAnimation::finished, splash, &QObject::deleteLater);
    exit->start();
}

// The fading splash lets go of the keyboard at once: the chat's field takes it, or on
// another tab the tab bar.
void RootView::releaseKeyboard(SplashView* splash) {
    const bool hadFocus = splash->hasFocus() || focusWidget() == splash;
    splash->setFocusPolicy(Qt::NoFocus);
    if (!hadFocus)
        return;
    if (currentIndex() == chatTab)
        m_chat->focusInput();
    else
        m_tabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

// Large fonts scale the window: at 144 dpi its least size was taller than a laptop's screen,
// the input out of reach. The window keeps within the screen's free room, and the parts that
// do not fit then scroll.
void RootView::showEvent(QShowEvent* event) {
    if (isWindow() && screen()) {
        const QSize room = screen()->availableGeometry().size() - QSize(0, frameAllowancePx);
        setMinimumSize(QSize(minimumWidthPx, minimumHeightPx).boundedTo(room));
        resize(size().boundedTo(room));
    }
    QWidget::showEvent(event);
}

void RootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeToolbar();
    for (SplashView* splash : findChildren<SplashView*>(Qt::FindDirectChildrenOnly))
        splash->setGeometry(rect());
}

void RootView::showTabForRequest() {
    const std::optional<AppInbox::Item> item = AppInbox::shared().item();
    if (!item)
        return;
    endSplash(false);
    setCurrentIndex(item->action == AppInbox::Action::translator ? translatorTab : chatTab);
}

void RootView::handRequestToChat() {
    const std::optional<AppInbox::Item> item = AppInbox::shared().item();
    if (!item)
        return;
    AppInbox::shared().setItem(std::nullopt);
    m_chat->takeRequest(*item);
}

void RootView::bringForward() {
    showNormal();
    raise();
    activateWindow();
}

void RootView::openURL(const QString& url) {
    if (!url.isEmpty())
        AppInbox::shared().open(url);
    bringForward();
}

// The window comes forward before the request is stored, so the tab changes in an active window.
void RootView::receive(const QString& message) {
    if (const std::optional<AppInbox::Item> request = ServiceCommand::decode(message)) {
        bringForward();
        AppInbox::shared().setItem(*request);
        return;
    }
    openURL(message);
}
