/*
 * Paints a row of theme swatches and lays an invisible button over each column for clicks, keys
 * and screen readers. A theme's place in AppTheme::allCases is also its button, column and
 * selection index. Choosing stores the theme, updates the buttons and starts the ring's fade,
 * while a theme change reported by ThemeChanges updates buttons and picture without starting one.
 * The selection is read from AppTheme when needed; the picker itself remembers only the previous
 * index, for the ring that fades out.
 */
#include "ui/ThemePicker.h"

#include "ui/theme/AppTheme.h"
#include "ui/theme/ThemeChanges.h"
#include "ui/Accessibility.h"
#include "ui/Animations.h"
#include "ui/Look.h"
#include "ui/PaintedText.h"
#include "ui/brand/Brand.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr qreal swatchSize = 44;
constexpr qreal ringWidth = 2.5;
constexpr qreal ringOutset = 4;
constexpr int spacing = 12;
constexpr int verticalPadding = 6;
constexpr int nameGap = 6;
constexpr int minimumColumnWidth = 64;
constexpr int ringFadeMilliseconds = 400;

std::array<QColor, 3> swatchColors(AppTheme theme) {
    if (theme == AppTheme::brand)
        return {Brand::purple(), Brand::pink(), Brand::orange()};
    return theme.glows();
}

QFont nameFont() {
    return Look::font(Look::TextStyle::caption);
}

// A swatch's button: the picker paints the swatch and the name, the button takes the
// clicks, the keys and the focus ring.
class SwatchButton : public QAbstractButton {
public:
    SwatchButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
        setText(name);
        // One of several: a screen reader hears a radio button. Each is a stop of the Tab
        // chain all the same, and the arrows move along the row without choosing.
        Accessibility::setRole(this, QAccessible::RadioButton);
        // A click toggles a checkable button before clicked is emitted, so clicking the chosen
        // swatch unchecks it for a moment; syncButtons(), run by choose(), checks it again. It
        // also keeps a single button checked, as the buttons are not auto-exclusive.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton leaves this pure virtual. Children are painted over their parent, so drawing
    // nothing keeps the picker's swatch and name visible.
    void paintEvent(QPaintEvent*) override {}
};
}

ThemePicker::ThemePicker(QWidget* parent) : QWidget(parent), m_ring(Animations::easedInOut(this, ringFadeMilliseconds)) {
    setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < int(AppTheme::allCases.size()); ++i) {
        auto* button = new SwatchButton(AppTheme(AppTheme::allCases[size_t(i)]).name(), this);
        button->setObjectName(QStringLiteral("themeSwatch"));
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        m_buttons.append(button);
    }
    // The animation's value is not passed on: each step just asks for a repaint, and paintEvent()
    // reads the value itself.
    connect(m_ring, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ThemeChanges::shared(), &ThemeChanges::changed, this, [this] {
        syncButtons();
        update();
    });
    syncButtons();
}

QAbstractButton* ThemePicker::swatchButton(int index) const {
    return m_buttons.at(index);
}

QSize ThemePicker::sizeHint() const {
    // The parts add up to what paintEvent() draws: 12 + 44 + 8 + 6 = 70, plus the height of the
    // name's font. A change to the vertical layout there has to be made here too.
    const int height = int(2 * verticalPadding + swatchSize + 2 * ringOutset + nameGap + QFontMetrics(nameFont()).height());
    const int count = int(AppTheme::allCases.size());
    return {count * minimumColumnWidth + (count - 1) * spacing, height};
}

QSize ThemePicker::minimumSizeHint() const {
    return sizeHint();
}

qreal ThemePicker::columnWidth() const {
    const int count = int(AppTheme::allCases.size());
    // The gaps lie only between columns, one fewer than the columns: four columns in 292 pixels
    // are (292 - 36) / 4 = 64 wide each.
    return (width() - (count - 1) * spacing) / qreal(count);
}

QRectF ThemePicker::swatchRect(int index) const {
    const qreal column = columnWidth();
    // With columns of 64, swatch 1 is centred at 76 + 32 = 108 and starts at 86. The top leaves
    // room for the ring above the swatch.
    const qreal centreX = index * (column + spacing) + column / 2;
    return {centreX - swatchSize / 2, verticalPadding + ringOutset, swatchSize, swatchSize};
}

// Nothing stored, or a value that names no theme, means the brand look: its swatch is the
// chosen one, as the screens show it.
int ThemePicker::selectedIndex() {
    // The enum value serves as an index, which holds only while allCases lists the themes in the
    // order of their values.
    return int(AppTheme::Value(AppTheme::current()));
}

int ThemePicker::columnAt(const QPointF& point) const {
    const int count = int(AppTheme::allCases.size());
    // The gap after a column counts as part of it: with columns of 64, x = 70 gives 0 and x = 76
    // gives 1. Points past the last column and its gap give -1.
    const int index = int(point.x() / (columnWidth() + spacing));
    return index >= 0 && index < count ? index : -1;
}

void ThemePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int selected = selectedIndex();
    // Once the animation has stopped the fade is 1, which hides the previous ring, so m_previous
    // needs no reset.
    const qreal fade = m_ring->state() == QAbstractAnimation::Running ? m_ring->currentValue().toReal() : 1.0;
    const QColor primary = palette().color(QPalette::WindowText);
    painter.setFont(nameFont());
    for (int i = 0; i < int(AppTheme::allCases.size()); ++i) {
        const AppTheme theme = AppTheme::allCases[size_t(i)];
        const QRectF swatch = swatchRect(i);
        const std::array<QColor, 3> colors = swatchColors(theme);
        QLinearGradient gradient(swatch.topLeft(), swatch.bottomRight());
        gradient.setColorAt(0, colors[0]);
        gradient.setColorAt(0.5, colors[1]);
        gradient.setColorAt(1, colors[2]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(swatch);

        // At a fade of 0.25 the new ring has opacity 0.225 and the old one 0.675. The selected
        // index is tested first, so choosing the same swatch again fades its ring in anew. The
        // initial m_previous of -1 matches no swatch.
        const qreal ringOpacity = i == selected ? fade : (i == m_previous ? 1 - fade : 0);
        if (ringOpacity > 0) {
            QColor ring = primary;
            ring.setAlphaF(float(0.9 * ringOpacity));
            painter.setPen(QPen(ring, ringWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(swatch.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset));
        }

        const QRectF nameArea(swatch.center().x() - 60, swatch.bottom() + ringOutset + nameGap, 120,
                              QFontMetrics(nameFont()).height());
        PaintedText::draw(painter, this, nameArea, Qt::AlignHCenter | Qt::AlignTop, theme.name(),
                          i == selected ? primary : Look::secondary());
    }
}

void ThemePicker::mouseReleaseEvent(QMouseEvent* event) {
    // Clicks on a swatch or its name go to the button there; left clicks arriving here come from
    // the gaps and choose the column to the left. Buttons ignore other mouse buttons, whose
    // releases reach this widget and are dropped.
    const int index = columnAt(event->position());
    if (event->button() == Qt::LeftButton && index >= 0)
        choose(index);
}

// Each button covers its swatch's column, the name included.
void ThemePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const qreal column = columnWidth();
    // Column edges can be fractional; toAlignedRect() rounds outwards, so a button covers its
    // whole column.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setGeometry(QRectF(i * (column + spacing), 0, column, height()).toAlignedRect());
}

// The arrows move the focus from swatch to swatch, round the row; choosing waits for Space
// or Return.
bool ThemePicker::eventFilter(QObject* watched, QEvent* event) {
    // The cast pointer is only compared, not used as a button, so an object that isn't in the list
    // is harmless and gives -1.
    const qsizetype at = m_buttons.indexOf(static_cast<QAbstractButton*>(watched));
    if (at < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    int step = 0;
    if (key == Qt::Key_Right || key == Qt::Key_Down)
        step = 1;
    else if (key == Qt::Key_Left || key == Qt::Key_Up)
        step = -1;
    // In a right-to-left layout only the horizontal arrows swap; Up and Down keep their direction.
    if (layoutDirection() == Qt::RightToLeft && (key == Qt::Key_Right || key == Qt::Key_Left))
        step = -step;
    if (step == 0)
        return QWidget::eventFilter(watched, event);
    const qsizetype count = m_buttons.size();
    // Adding the count keeps the left operand of % from going negative: from 0 with step -1 and
    // four buttons, (0 - 1 + 4) % 4 = 3. Returning true keeps the arrow from the button's own key
    // handling.
    m_buttons.at((at + step + count) % count)->setFocus(Qt::TabFocusReason);
    return true;
}

void ThemePicker::choose(int index) {
    // Read before the store, because selectedIndex() follows the stored theme and would give the
    // new choice afterwards.
    m_previous = selectedIndex();
    AppTheme::store(AppTheme::allCases[size_t(index)]);
    syncButtons();
    // start() does nothing on a running animation, so it is stopped first for a quick second
    // choice to fade from the beginning.
    m_ring->stop();
    m_ring->start();
}

// The chosen swatch is the checked one; the names follow the interface language.
void ThemePicker::syncButtons() {
    const int selected = selectedIndex();
    for (int i = 0; i < m_buttons.size(); ++i) {
        // setChecked() does not emit clicked, so syncing never leads back into choose().
        m_buttons.at(i)->setChecked(i == selected);
        Accessibility::setChecked(m_buttons.at(i), i == selected);
        m_buttons.at(i)->setText(AppTheme(AppTheme::allCases[size_t(i)]).name());
        // Set after the text, which it reads back.
        m_buttons.at(i)->setAccessibleName(m_buttons.at(i)->text());
    }
}
