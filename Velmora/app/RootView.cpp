#include "app/RootView.h"

#include "app/AppInbox.h"
#include "engine/Lang.h"
#include "translator/TranslatorView.h"
#include "ui/Symbols.h"
#include "ui/chat/ChatView.h"
#include "ui/memory/ContextView.h"

namespace {
constexpr int tabSymbolSize = 16;
}

RootView::RootView(QWidget* parent) : QTabWidget(parent) {
    setMinimumSize(minimumWidthPx, minimumHeightPx);
    setDocumentMode(true);
    // Before the chat view exists: the chat takes a request out of the inbox as soon as it
    // sees it, and this view must see it first.
    connect(&AppInbox::shared(), &AppInbox::itemChanged, this, &RootView::showTabForRequest);
    const QColor ink = palette().color(QPalette::WindowText);
    m_chat = new ChatView(this);
    addTab(m_chat, Symbols::icon(QStringLiteral("bubble.left.and.bubble.right"), tabSymbolSize, ink, devicePixelRatioF()),
           QStringLiteral("Chat"));
    addTab(new ContextView, Symbols::icon(QStringLiteral("pin"), tabSymbolSize, ink, devicePixelRatioF()),
           Lang::t(QStringLiteral("Grundwissen"), QStringLiteral("Core knowledge"), QStringLiteral("Grundkunskap")));
    addTab(new TranslatorView(this), Symbols::icon(QStringLiteral("character.bubble"), tabSymbolSize, ink, devicePixelRatioF()),
           Lang::t(QStringLiteral("Übersetzer"), QStringLiteral("Translator"), QStringLiteral("Översättare")));
    showTabForRequest();
}

void RootView::showTabForRequest() {
    const std::optional<AppInbox::Item> item = AppInbox::shared().item();
    if (!item)
        return;
    setCurrentIndex(item->action == AppInbox::Action::translator ? translatorTab : chatTab);
}

void RootView::openURL(const QString& url) {
    if (!url.isEmpty())
        AppInbox::shared().open(url);
    showNormal();
    raise();
    activateWindow();
}
