/*
 * Turns one link of an answer into a button whose icon, tooltip and click all derive from the
 * stored address, while the title is only its text.
 */
#include "ui/chat/LinkChip.h"

#include "ui/theme/Palette.h"
#include "engine/Lang.h"
#include "ui/Look.h"
#include "ui/Symbols.h"
#include "ui/chat/ClickableLinks.h"
#include "ui/chat/MessageRow.h"

namespace {
constexpr int symbolSize = 13;

QString tooltipFor(const QUrl& url) {
    // QUrl keeps schemes in lower case, so a link written "MAILTO:" matches too.
    if (url.scheme() == QLatin1String("mailto"))
        return Lang::t(QStringLiteral("Öffnet das Mailprogramm mit diesem Entwurf"),
                       QStringLiteral("Opens your mail app with this draft"),
                       QStringLiteral("Öppnar e-postappen med detta utkast"));
    return url.toString();
}
}

LinkChip::LinkChip(const QString& title, const QUrl& url, QWidget* parent) : QPushButton(title, parent), m_url(url) {
    setFont(Look::font(Look::TextStyle::footnote));
    // The accent colour is read once here, so a chip keeps it until it is built anew.
    setIcon(Symbols::icon(symbol(), symbolSize, Palette::accentText(), devicePixelRatioF()));
    setIconSize(QSize(symbolSize, symbolSize));
    setToolTip(tooltipFor(url));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(Look::chipButtonStyle(Palette::accentText(), Palette::aiBubble(), 11,
                                        QStringLiteral("padding: 3px 10px; min-height: 16px;")));
    // A returned text means the opening failed; it goes on through the signal, and success emits
    // nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> failure = ClickableLinks::open(m_url))
            emit openFailed(*failure);
    });
}

QString LinkChip::symbol() const {
    return MessageRow::linkIcon(m_url);
}
