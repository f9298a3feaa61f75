/*
 * Paints the animated start screen and decides when it is over. A timer asks for a repaint at each
 * frame, and paintEvent draws the mesh, the stars, the centre column and the badge from one
 * reading of the clock. The end of the timeline, a key or a left click all lead to finish(), which
 * calls the owner's callback once. The splash does not hide itself: the owner drives the fade
 * through setExitProgress. While it has the focus it also keeps shortcuts and Tab from the window
 * below.
 */
#include "app/SplashView.h"

#include "ui/settings/AppInfo.h"
#include "engine/Lang.h"
#include "platform/lm/SystemLanguageModel.h"
#include "ui/Blur.h"
#include "ui/Look.h"
#include "ui/Surface.h"
#include "ui/Symbols.h"
#include "ui/brand/Brand.h"
#include "ui/brand/IconArt.h"
#include "ui/brand/KelvaroLogo.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <array>
#include <memory>

namespace {
// x and y are fractions of the window's width and height, so the stars spread with it; size is in
// logical pixels, tip to tip, before the twinkle scales it.
struct Star {
    qreal x, y, size;
};
// The order counts: paintStars picks each star's phase from its index, so moving an entry changes
// how it twinkles.
constexpr std::array<Star, 14> stars{{{0.12, 0.18, 14}, {0.85, 0.12, 22}, {0.72, 0.30, 10}, {0.20, 0.72, 18},
                                      {0.90, 0.78, 12}, {0.35, 0.10, 9},  {0.60, 0.88, 16}, {0.08, 0.45, 11},
                                      {0.95, 0.50, 15}, {0.45, 0.78, 8},  {0.28, 0.32, 7},  {0.78, 0.62, 9},
                                      {0.55, 0.18, 12}, {0.15, 0.90, 10}}};

constexpr qreal iconSide = 150;
constexpr qreal iconRadius = 34;
constexpr qreal columnSpacing = 18;
constexpr qreal titleSpacing = 8;
// The mesh's time runs at 0.7 of real time.
constexpr qreal meshSpeed = 0.7;
// Seconds from 1970 to 2001, the mesh's time origin.
constexpr qint64 referenceDateOffset = 978307200;

// Clamped because a spring can pass 1, and QColor makes an invalid colour of an alpha outside 0 to
// 1.
QColor white(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(opacity, 0.0, 1.0)));
}

qreal lerp(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}

// Each of the four curves has the centre as its control point, which pulls the sides inward and
// leaves four sharp tips.
QPainterPath sparkle(const QPointF& centre, qreal size) {
    const qreal r = size / 2;
    QPainterPath path(centre + QPointF(0, -r));
    path.quadTo(centre, centre + QPointF(r, 0));
    path.quadTo(centre, centre + QPointF(0, r));
    path.quadTo(centre, centre + QPointF(-r, 0));
    path.quadTo(centre, centre + QPointF(0, -r));
    return path;
}

QFont titleFont() {
    QFont font;
    font.setPixelSize(52);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    return font;
}

QFont taglineFont() {
    QFont font = Look::font(Look::TextStyle::footnote, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

// A line of white text centred on `centreX` with its top at `top`, under a soft shadow.
void paintShadowedLine(QPainter& painter, const QFont& font, const QString& text, qreal centreX, qreal top, qreal opacity,
                       qreal blur = 0) {
    if (opacity <= 0)
        return;
    const QFontMetricsF metrics(font);
    const QRectF box(centreX - metrics.horizontalAdvance(text) / 2 - 2, top, metrics.horizontalAdvance(text) + 4,
                     metrics.height());
    // Serves both passes, the shadow and the white text; the target is the painter itself or the
    // one the blur hands in.
    auto draw = [&](QPainter& target, const QColor& colour, const QPointF& shift) {
        target.setFont(font);
        target.setPen(colour);
        target.drawText(box.translated(shift), Qt::AlignCenter, text);
    };
    Blur::paintBlurred(painter, box.translated(0, 4), 4, [&](QPainter& inner) { draw(inner, QColor::fromRgbF(0, 0, 0, float(0.25 * opacity)), {0, 4}); });
    // A blur this small is drawn as plain text, which spares the extra pass. The title's blur of 3
    // * (1 - title) gets there once title passes 0.9, about 1.2 s after the start.
    if (blur > 0.3)
        Blur::paintBlurred(painter, box, blur, [&](QPainter& inner) { draw(inner, white(opacity), {}); });
    else
        draw(painter, white(opacity), {});
}

qreal lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}
}

// The timer belongs to the widget but does not run yet; showEvent starts it.
SplashView::SplashView(std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), m_onFinish(std::move(onFinish)), m_frames(new QTimer(this)) {
    setObjectName(QStringLiteral("splash"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Velmora"));
    m_frames->setInterval(frameMilliseconds);
    connect(m_frames, &QTimer::timeout, this, &SplashView::advance);
}

// A clock set here replaces the splash's own time for the reveals and for the moment it finishes.
// An empty one gives the time back to m_sinceShown.
void SplashView::setClock(Clock clock) {
    m_clock = std::move(clock);
}

qint64 SplashView::elapsed() const {
    if (m_clock)
        return m_clock();
    return m_sinceShown.isValid() ? m_sinceShown.elapsed() : 0;
}

void SplashView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Started only at the first show, so hiding the splash and showing it again goes on in the
    // timeline instead of replaying it.
    if (!m_sinceShown.isValid())
        m_sinceShown.start();
    m_frames->start();
}

void SplashView::advance() {
    update();
    // True at each later frame too, since the timer runs on after the end and keeps the picture
    // moving during the exit. finish() takes the repeated calls.
    if (elapsed() >= SplashTimeline::finishAt)
        finish();
}

void SplashView::finish() {
    if (m_finished)
        return;
    // Set before the callback runs, so a call that comes back here from inside it returns at once.
    // The callback must not delete the splash directly, because m_onFinish is a member and still
    // running; deleteLater suits.
    m_finished = true;
    if (m_onFinish)
        m_onFinish();
}

// Expects 0 (fully there) to 1 (gone); paintEvent turns it into opacity and a slight growth.
void SplashView::setExitProgress(qreal progress) {
    m_exit = progress;
    update();
}

// The window's shortcuts wait too.
bool SplashView::event(QEvent* event) {
    // Accepting the override tells Qt to deliver the key as an ordinary press, so it reaches
    // keyPressEvent instead of triggering a shortcut. That works only while the splash has the
    // focus.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Escape and Return end it early. Typing ends it too, and the keys go on to where the
// keyboard goes then (the input): what the user typed while it showed was lost.
void SplashView::keyPressEvent(QKeyEvent* event) {
    // Accepted whatever the key is, or Qt would pass it on to the parent widget.
    event->accept();
    const int key = event->key();
    const bool ends = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Keys without text, such as Shift or an arrow, neither end the splash nor go on to another
    // control.
    if (!ends && event->text().isEmpty())
        return;
    finish();
    // Asked only after finish(), as the callback may have moved the focus. If it is still here the
    // key is dropped; sending it to the splash again would lead straight back into this method.
    QWidget* now = QApplication::focusWidget();
    if (ends || !now || now == this)
        return;
    // The receiver gets a copy, so whether it accepts the key does not change the event Qt is
    // still delivering here.
    const std::unique_ptr<QEvent> passed(event->clone());
    QCoreApplication::sendEvent(now, passed.get());
}

// Tab stays on the splash.
bool SplashView::focusNextPrevChild(bool) {
    // True tells Qt the focus change is done. The Tab press then stops there and does not reach
    // keyPressEvent, where its text would end the splash.
    return true;
}

void SplashView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        finish();
}

QString SplashView::statusText(bool modelReady) {
    if (modelReady)
        return Lang::t(QStringLiteral("Lokales Modell bereit"), QStringLiteral("Local model ready"),
                       QStringLiteral("Lokal modell redo"));
    return Lang::t(QStringLiteral("Lokales Modell nicht verfügbar"), QStringLiteral("Local model not available"),
                   QStringLiteral("Lokal modell inte tillgänglig"));
}

QString SplashView::subtitle() {
    return Lang::t(QStringLiteral("Deine KI. Lokal und privat."), QStringLiteral("Your AI. Local and private."),
                   QStringLiteral("Din AI. Lokal och privat."));
}

// Names the model runtime this platform uses.
QString SplashView::tagline() {
    return Lang::t(QStringLiteral("llama.cpp · auf deinem Gerät"), QStringLiteral("llama.cpp · on your device"),
                   QStringLiteral("llama.cpp · på din enhet"));
}

void SplashView::paintEvent(QPaintEvent*) {
    // Read once and handed to the stars, the column and the badge, so a frame shows them all at
    // the same moment.
    const qint64 now = elapsed();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Halfway through the exit the picture has opacity 0.5 and is 1.03 times its size. The two
    // translations keep the growth around the window's centre. The painting below has to multiply
    // the painter's opacity, since setting it outright would undo this fade.
    if (m_exit > 0) {
        painter.setOpacity(1 - m_exit);
        const QPointF centre = QRectF(rect()).center();
        const qreal grow = 1 + 0.06 * m_exit;
        painter.translate(centre);
        painter.scale(grow, grow);
        painter.translate(-centre);
    }
    // The mesh follows the wall clock and not the splash's age, so a clock given to setClock does
    // not hold it still.
    const qreal seconds = QDateTime::currentMSecsSinceEpoch() / 1000.0 - referenceDateOffset;
    Brand::paintMesh(painter, rect(), seconds * meshSpeed);
    paintStars(painter, now);
    paintColumn(painter, now);
    paintBadge(painter, now);
}

void SplashView::paintStars(QPainter& painter, qint64 now) const {
    const qreal swing = SplashTimeline::twinkle(now);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < int(stars.size()); ++i) {
        const Star& star = stars[size_t(i)];
        // Brightness alternates by twos and size by threes, so the pattern of phases repeats after
        // six stars. Star 0 brightens from 0.15 to 0.95 while growing from 9.8 to 16.8 px; star 1
        // fades and shrinks in the same swing.
        const bool odd = i % 2 == 1;
        const bool notThird = i % 3 != 0;
        const qreal opacity = lerp(odd ? 0.95 : 0.15, odd ? 0.15 : 0.95, swing);
        const qreal scale = lerp(notThird ? 1.2 : 0.7, notThird ? 0.7 : 1.2, swing);
        painter.setBrush(white(opacity));
        painter.drawPath(sparkle(QPointF(star.x * width(), star.y * height()), star.size * scale));
    }
}

void SplashView::paintColumn(QPainter& painter, qint64 now) const {
    const qreal appear = SplashTimeline::appear(now);
    if (appear <= 0)
        return;
    const qreal title = SplashTimeline::title(now);
    const qreal subtitle = SplashTimeline::subtitle(now);
    const qreal status = SplashTimeline::status(now);
    // Asked again at each frame, so the pill changes as soon as the model becomes ready or is
    // lost.
    const bool ready = SystemLanguageModel::defaultModel().availability().isAvailable();

    const QFont subtitleFont = Look::font(Look::TextStyle::title3, QFont::Medium);
    const QFont pillFont = Look::font(Look::TextStyle::callout, QFont::Medium);
    const QFont versionFont = Look::font(Look::TextStyle::caption);
    const qreal titleBlock = lineHeight(titleFont()) + titleSpacing + lineHeight(subtitleFont) + titleSpacing
        + lineHeight(taglineFont());
    const qreal pillHeight = lineHeight(pillFont) + 16;
    // Must add up the same heights and gaps as the steps of `top` below, or the column is no
    // longer centred. Lines not yet revealed count too, so nothing shifts when they appear.
    const qreal total = iconSide + columnSpacing + titleBlock + columnSpacing + 10 + pillHeight + columnSpacing
        + lineHeight(versionFont);
    const qreal centreX = width() / 2.0;
    // The column rises 24 px into place. `appear` is used unclamped here: at its peak of about
    // 1.09 the column stands some 2 px too high before it settles.
    qreal top = (height() - total) / 2 + 24 * (1 - appear);

    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(appear, 0.0, 1.0));

    // The icon, scaled and turned in as the column appears.
    const QRectF iconBox(centreX - iconSide / 2, top, iconSide, iconSide);
    const QPainterPath iconShape = Surface::shape(iconBox, Surface::Corners::all(iconRadius));
    painter.save();
    // Turns and scales around the icon's own centre: at appear 0.5 it is tilted by -7 degrees at
    // 0.75 of its size.
    painter.translate(iconBox.center());
    painter.rotate(-14 * (1 - appear));
    painter.scale(0.5 + 0.5 * appear, 0.5 + 0.5 * appear);
    painter.translate(-iconBox.center());
    Blur::paintBlurred(painter, iconBox.translated(0, 12), 12, [&](QPainter& inner) {
        inner.setPen(Qt::NoPen);
        inner.setBrush(QColor::fromRgbF(0, 0, 0, 0.35f));
        inner.drawPath(iconShape.translated(0, 12));
    });
    const qreal ratio = devicePixelRatioF();
    // Rendered once in device pixels, 300 for the 150 px side at a ratio of 2, and kept, so later
    // frames only draw the image.
    if (m_icon.isNull()) {
        m_icon = IconArt::iconImage(qRound(iconSide * ratio));
        m_icon.setDevicePixelRatio(ratio);
    }
    painter.drawImage(iconBox, m_icon);
    painter.setPen(QPen(white(0.35), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(iconShape);
    painter.restore();
    top += iconSide + columnSpacing;

    // The title rises 12 px and sharpens while it fades in. `top` itself moves by the full line
    // height, so the lines below do not follow that motion.
    paintShadowedLine(painter, titleFont(), QStringLiteral("Velmora"), centreX, top + 12 * (1 - title), title, 3 * (1 - title));
    top += lineHeight(titleFont()) + titleSpacing;
    // The class name is needed: the local number `subtitle` hides the function that gives the
    // text.
    paintShadowedLine(painter, subtitleFont, SplashView::subtitle(), centreX, top + 8 * (1 - subtitle), 0.9 * subtitle);
    top += lineHeight(subtitleFont) + titleSpacing;
    // Shares the subtitle's progress, as the timeline has no step of its own for this line.
    paintShadowedLine(painter, taglineFont(), tagline(), centreX, top, 0.6 * subtitle);
    top += lineHeight(taglineFont()) + columnSpacing + 10;

    // The status pill and the version line.
    const qreal shown = std::clamp(status, 0.0, 1.0);
    if (shown > 0) {
        const QString text = statusText(ready);
        const qreal symbolSize = lineHeight(pillFont);
        // 14 px at both ends and 8 between symbol and text; the drawing below places its parts by
        // the same numbers.
        const qreal pillWidth = 14 + symbolSize + 8 + QFontMetricsF(pillFont).horizontalAdvance(text) + 14;
        const QRectF pill(centreX - pillWidth / 2, top, pillWidth, pillHeight);
        painter.save();
        painter.setOpacity(painter.opacity() * shown);
        painter.translate(pill.center());
        painter.scale(0.9 + 0.1 * status, 0.9 + 0.1 * status);
        painter.translate(-pill.center());
        painter.setBrush(white(0.18));
        painter.setPen(QPen(white(0.3), 1));
        painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
        const QString symbol = ready ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill");
        // The empty source rectangle stands for the whole pixmap.
        painter.drawPixmap(QRectF(pill.left() + 14, pill.top() + 8, symbolSize, symbolSize),
                           Symbols::pixmap(symbol, int(symbolSize), Qt::white, ratio), QRectF());
        painter.setFont(pillFont);
        painter.setPen(Qt::white);
        // As wide as the whole pill and so wider than the text needs, which keeps the text from
        // being cut at its right end.
        painter.drawText(QRectF(pill.left() + 14 + symbolSize + 8, pill.top(), pillWidth, pillHeight), Qt::AlignVCenter,
                         text);
        painter.restore();

        // Drawn after the restore, so the version line fades in with the pill but does not take
        // part in its scaling.
        painter.setFont(versionFont);
        painter.setPen(white(0.75 * shown));
        painter.drawText(QRectF(0, pill.bottom() + columnSpacing, width(), lineHeight(versionFont)), Qt::AlignHCenter,
                         QStringLiteral("Version ") + AppInfo::label());
    }
    painter.restore();
}

void SplashView::paintBadge(QPainter& painter, qint64 now) const {
    // The badge comes in with the subtitle. It is painted outside the column's saved state, so of
    // the column's motion and fade nothing applies to it, only the exit.
    const qreal shown = std::clamp(SplashTimeline::subtitle(now), 0.0, 1.0);
    if (shown <= 0)
        return;
    const QFont caption = Look::font(Look::TextStyle::caption, QFont::Medium);
    const QString byline = Lang::t(QStringLiteral("ein Projekt von"), QStringLiteral("a project by"),
                                   QStringLiteral("ett projekt av"));
    constexpr qreal logoHeight = 26;
    const QSizeF logo = KelvaroLogo::logoSize(logoHeight);
    const qreal contentWidth = std::max(logo.width(), QFontMetricsF(caption).horizontalAdvance(byline));
    const qreal contentHeight = lineHeight(caption) + 6 + logoHeight;
    // The badge is as wide as the wider of byline and logo plus 16 px on each side, has 10 px of
    // padding above and below, and ends 28 px over the window's lower edge.
    const QRectF badge((width() - contentWidth) / 2 - 16, height() - 28 - contentHeight - 20, contentWidth + 32,
                       contentHeight + 20);
    painter.save();
    painter.setOpacity(painter.opacity() * shown);
    QColor navy = KelvaroLogo::navy();
    // Multiplies with the painter's opacity: half revealed, the background stands at 0.275.
    navy.setAlphaF(0.55f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(navy);
    painter.drawRoundedRect(badge, 12, 12);
    painter.setFont(caption);
    painter.setPen(white(0.7));
    painter.drawText(QRectF(badge.left(), badge.top() + 10, badge.width(), lineHeight(caption)), Qt::AlignHCenter, byline);
    KelvaroLogo::paint(painter, QPointF(badge.center().x() - logo.width() / 2, badge.top() + 10 + lineHeight(caption) + 6),
                       logoHeight, KelvaroLogo::light());
    painter.restore();
}
