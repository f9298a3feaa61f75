/*
 * Paints a tinted, dashed frame over the whole widget, with a paperclip and a label in its middle.
 * The widget starts hidden and takes no mouse events; showing it and sizing it to the area it
 * covers are up to its owner.
 */
#include "ui/chat/DropHighlight.h"

#include "ui/theme/Palette.h"
#include "engine/Lang.h"
#include "ui/Look.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int inset = 8;
constexpr qreal radius = 16;
constexpr int symbolSize = 20;
}

DropHighlight::DropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicitly hidden child stays hidden when its parent is shown.
    hide();
}

QString DropHighlight::text() {
    return Lang::t(QStringLiteral("Datei hier ablegen"), QStringLiteral("Drop file here"), QStringLiteral("Släpp filen här"));
}

void DropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 3 pixel pen falls outside the frame, so the inset also keeps the dashes from
    // being cut at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor wash = Palette::user();
    wash.setAlphaF(0.06f);
    QPen dashes(Palette::user(), 3);
    // Dash lengths count in pen widths: 10/3 times 3 gives dashes and gaps of 10 pixels.
    dashes.setDashPattern({10.0 / 3, 10.0 / 3});
    painter.setPen(dashes);
    painter.setBrush(wash);
    painter.drawRoundedRect(frame, radius, radius);

    const QFont font = Look::font(Look::TextStyle::title3, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    const int gap = 8;
    // Symbol, gap and text are centred as one block: at width 400 and text width 132, left is (400
    // - 20 - 8 - 132) / 2 = 120 and the text starts at 148.
    const int left = (width() - symbolSize - gap - textWidth) / 2;
    const int middle = height() / 2;
    painter.drawPixmap(left, middle - symbolSize / 2,
                       Symbols::pixmap(QStringLiteral("paperclip"), symbolSize, palette().color(QPalette::WindowText),
                                       devicePixelRatioF()));
    painter.drawText(QRect(left + symbolSize + gap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
