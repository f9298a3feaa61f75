#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

// The full-window background of the themed screens: the brand mesh under a veil, or for the
// other themes three soft glows of the theme's colours. It follows the stored theme and the
// light or dark palette, and lets every click through to the views in front of it.
class AppBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit AppBackdrop(QWidget* parent = nullptr);

    // The backdrop for `theme` (brand also for an unknown stored value) at `size`.
    static QImage render(const QString& themeRaw, bool dark, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeFromCurrentLook();

    QVariantAnimation* m_fade;
    QImage m_previous;  // the look before a change of theme, fading out
    QImage m_cache;
    QString m_cachedTheme;
    bool m_cachedDark = false;
};
