/*
 * Builds a button whose label is a fixed lead-in and the joined suggestions, held to two lines.
 * title() makes the full text and twoLines() breaks and shortens it; both are static and depend on
 * their arguments and the UI language alone. The label is computed once, in the constructor, and
 * does not follow later changes.
 */
#include "ui/chat/CoreSuggestion.h"

#include "engine/Lang.h"
#include "ui/Look.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace {
constexpr int widest = 420;
constexpr int symbolSize = 14;
}

CoreSuggestion::CoreSuggestion(const QStringList& suggestions, const QColor& ink, const QColor& fill, QWidget* parent)
    : QPushButton(parent) {
    setFont(Look::font(Look::TextStyle::caption));
    setIcon(Symbols::icon(QStringLiteral("pin"), symbolSize, ink, devicePixelRatioF()));
    setIconSize(QSize(symbolSize, symbolSize));
    // The text gets 420 - 14 - 30 = 376 pixels. The font has to be set by now, because the breaks
    // are measured with it.
    setText(twoLines(title(suggestions), font(), widest - symbolSize - 30));
    setStyleSheet(
        Look::chipButtonStyle(ink, fill, 10, QStringLiteral("padding: 4px 10px; min-height: 12px; text-align: left;")));
    setCursor(Qt::PointingHandCursor);
    setToolTip(Lang::t(QStringLiteral("Gilt dann in jedem Chat, ohne dass du etwas auswählen musst"),
                       QStringLiteral("Then applies in every chat without you having to select anything"),
                       QStringLiteral("Gäller då i varje chatt utan att du behöver välja något")));
}

QString CoreSuggestion::title(const QStringList& suggestions) {
    return Lang::t(QStringLiteral("Ins Grundwissen übernehmen: "), QStringLiteral("Add to core knowledge: "),
                   QStringLiteral("Lägg till i grundkunskap: "))
        + suggestions.join(u' ');
}

QString CoreSuggestion::twoLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    // Lines can be created only between beginLayout() and endLayout(), and each needs its width
    // before its start and length mean anything.
    layout.beginLayout();
    QStringList lines;
    QTextLine line = layout.createLine();
    while (line.isValid() && lines.size() < 2) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        line = layout.createLine();
    }
    // A line still valid after the loop means text is left over, so two lines were taken and
    // last() exists.
    const bool cut = line.isValid();
    layout.endLayout();
    // The " …" is added even if the second line has room to spare; elidedText() then shortens the
    // result only where it exceeds the width.
    if (cut)
        lines.last() = QFontMetrics(font).elidedText(lines.last() + QStringLiteral(" …"), Qt::ElideRight, width);
    return lines.join(u'\n');
}
