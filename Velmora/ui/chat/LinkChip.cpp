#include "ui/chat/LinkChip.h"

#include "app/Palette.h"
#include "engine/Lang.h"
#include "ui/Look.h"
#include "ui/Symbols.h"
#include "ui/chat/ClickableLinks.h"
#include "ui/chat/MessageRow.h"

namespace {
constexpr int symbolSize = 13;

QString tooltipFor(const QUrl& url) {
    if (url.scheme() == QLatin1String("mailto"))
        return Lang::t(QStringLiteral("Öffnet das Mailprogramm mit diesem Entwurf"),
                       QStringLiteral("Opens your mail app with this draft"),
                       QStringLiteral("Öppnar e-postappen med detta utkast"));
    return url.toString();
}

QString chipStyle() {
    const QColor tint = Palette::user();
    return QStringLiteral("QPushButton { color: %1; background: rgba(%2, %3, %4, 0.14); border: none;"
                          " border-radius: 11px; padding: 3px 10px; min-height: 16px; }"
                          "QPushButton:hover { background: rgba(%2, %3, %4, 0.24); }")
        .arg(tint.name())
        .arg(tint.red())
        .arg(tint.green())
        .arg(tint.blue());
}
}

LinkChip::LinkChip(const QString& title, const QUrl& url, QWidget* parent) : QPushButton(title, parent), m_url(url) {
    setFont(Look::font(Look::TextStyle::footnote));
    setIcon(Symbols::icon(symbol(), symbolSize, Palette::user(), devicePixelRatioF()));
    setIconSize(QSize(symbolSize, symbolSize));
    setToolTip(tooltipFor(url));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(chipStyle());
    connect(this, &QPushButton::clicked, this, [this] { ClickableLinks::open(m_url); });
}

QString LinkChip::symbol() const {
    return MessageRow::linkIcon(m_url);
}
