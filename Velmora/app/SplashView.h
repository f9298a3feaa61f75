#pragma once

#include "app/SplashTimeline.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QTimer;

// The animated start screen over the whole window: the moving brand mesh and twinkling
// stars, then the icon, the name, the model's status, the version and the maker's badge. It
// ends by itself 6.5 s after it was first shown, or at a click, Escape or Return; `onFinish`
// runs exactly once. While it shows it holds the keyboard: no key reaches the window behind.
class SplashView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // milliseconds since the splash was first shown

    explicit SplashView(std::function<void()> onFinish, QWidget* parent = nullptr);
    // Replaces the clock that starts when the splash is first shown.
    void setClock(Clock clock);

    SplashTimeline::Flags flags() const { return SplashTimeline::flagsAt(elapsed()); }
    bool isFinished() const { return m_finished; }
    // Reads the clock: redraws, and ends the splash once its time is up.
    void advance();
    // Ends the splash; calls `onFinish` the first time only.
    void finish();
    // How far the splash has gone on its way out (0 to 1): it fades while growing a little.
    void setExitProgress(qreal progress);

    // What the column shows, for the current state.
    static QString statusText(bool modelReady);
    static QString subtitle();
    static QString tagline();

    static constexpr int frameMilliseconds = 33;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    qint64 elapsed() const;
    void paintStars(QPainter& painter, qint64 elapsed) const;
    void paintColumn(QPainter& painter, qint64 elapsed) const;
    void paintBadge(QPainter& painter, qint64 elapsed) const;

    std::function<void()> m_onFinish;
    Clock m_clock;
    QElapsedTimer m_sinceShown;
    QTimer* m_frames;
    bool m_finished = false;
    qreal m_exit = 0;
    mutable QImage m_icon;  // the icon art does not move: drawn once
};
