#pragma once

#include "ui/PaintedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

// How well text reads where it is shown: the WCAG contrast ratio of each text's colour
// against the pixels really behind it in its window (backdrop, frosted fills and all).
namespace TextContrast {

inline double luminance(const QColor& c) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The WCAG ratio of two opaque colours, from 1 to 21.
inline double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// What a widget shows as text; empty for a widget that shows none.
inline QString shownText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->toPlainText();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text().isEmpty() ? line->placeholderText() : line->text();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles.append(tabs->tabText(i));
        return titles.join(u' ');
    }
    return {};
}

inline QColor inkOf(const QWidget* widget) {
    const auto* plain = qobject_cast<const QPlainTextEdit*>(widget);
    const auto* line = qobject_cast<const QLineEdit*>(widget);
    if ((plain && plain->toPlainText().isEmpty()) || (line && line->text().isEmpty()))
        return widget->palette().color(QPalette::PlaceholderText);
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget))
        return widget->palette().color(QPalette::ButtonText);
    if (qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QLineEdit*>(widget))
        return widget->palette().color(QPalette::Text);
    return widget->palette().color(QPalette::WindowText);
}

inline QImage grabOfWindow(QWidget* widget) {
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window's pixels where the widget is, its text (and a button's icon) left out.
inline QImage grabWithoutText(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QString text = button->text();
        const QIcon icon = button->icon();
        button->setText(QString());
        button->setIcon(QIcon());
        const QImage blank = grabOfWindow(widget);
        button->setText(text);
        button->setIcon(icon);
        return blank;
    }
    const QPalette kept = widget->palette();
    QPalette clear = kept;
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        clear.setColor(role, Qt::transparent);
    widget->setPalette(clear);
    const QImage blank = grabOfWindow(widget);
    widget->setPalette(kept);
    return blank;
}

inline bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
}

// Takes a tab bar's icons away for as long as it lives: they lie between the titles.
class TabIconsAway {
public:
    explicit TabIconsAway(QWidget* widget) : m_tabs(qobject_cast<QTabBar*>(widget)) {
        for (int i = 0; m_tabs && i < m_tabs->count(); ++i) {
            m_icons.append(m_tabs->tabIcon(i));
            m_tabs->setTabIcon(i, QIcon());
        }
    }
    ~TabIconsAway() {
        for (int i = 0; i < m_icons.size(); ++i)
            m_tabs->setTabIcon(i, m_icons.at(i));
    }
    TabIconsAway(const TabIconsAway&) = delete;
    TabIconsAway& operator=(const TabIconsAway&) = delete;

private:
    QTabBar* m_tabs;
    QList<QIcon> m_icons;
};

// The lowest ratio between `ink` and any pixel behind the text, in the box of the pixels
// within `area` that the text changes; nothing where it changes none.
inline std::optional<double> lowestContrast(const QImage& withText, const QImage& blank, const QColor& ink,
                                            const QRect& area) {
    QRect box;
    const QRect searched = area & blank.rect();
    for (int y = searched.top(); y <= searched.bottom(); ++y) {
        for (int x = searched.left(); x <= searched.right(); ++x) {
            if (differs(withText.pixel(x, y), blank.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    if (box.isEmpty())
        return std::nullopt;
    double least = 21;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor behind = QColor::fromRgb(blank.pixel(x, y));
            least = std::min(least, ratio(over(ink, behind), behind));
        }
    }
    return least;
}

// The lowest ratio between the widget's text colour and any pixel behind its text: its
// window is grabbed with and without the text (and a button's icon), and the box of the
// pixels the text changes is measured. Nothing when the widget draws no text.
inline std::optional<double> lowestContrast(QWidget* textWidget) {
    const TabIconsAway iconsAway(textWidget);
    const QColor ink = inkOf(textWidget);
    const QImage withText = grabOfWindow(textWidget);
    const QImage blank = grabWithoutText(textWidget);
    return lowestContrast(withText, blank, ink, blank.rect());
}

// The texts a widget paints itself below 4.5:1, each measured in its own place against the
// widget grabbed with its texts left out.
inline QStringList hardToReadPainted(QWidget* widget) {
    const QList<PaintedText::Note> notes = PaintedText::notes(widget);
    if (notes.isEmpty())
        return {};
    const QImage withText = grabOfWindow(widget);
    PaintedText::setHidden(widget, true);
    const QImage blank = grabOfWindow(widget);
    PaintedText::setHidden(widget, false);
    QStringList found;
    for (const PaintedText::Note& note : notes) {
        const std::optional<double> least = lowestContrast(withText, blank, note.ink, note.area);
        if (least && *least < 4.5)
            found.append(QStringLiteral("%1 %2 painted »%3«: %4:1")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                  note.text.left(40), QString::number(*least, 'f', 2)));
    }
    return found;
}

// Every text shown in the window below 4.5:1 against what is behind it, with its ratio:
// each visible widget that shows text (a placeholder too) or paints texts of its own is
// measured, whatever its kind or its place. The greyed text of a disabled control is left
// out, as the contrast rules leave it out.
inline QStringList hardToRead(QWidget& window) {
    QStringList found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !widget->isEnabled())
            continue;
        found += hardToReadPainted(widget);
        if (shownText(widget).isEmpty())
            continue;
        if (const std::optional<double> least = lowestContrast(widget); least && *least < 4.5)
            found.append(QStringLiteral("%1 %2 »%3«: %4:1")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                  shownText(widget).left(40), QString::number(*least, 'f', 2)));
    }
    return found;
}

// Sets the application's palette for one scope.
class AppPalette {
public:
    explicit AppPalette(const QPalette& palette) : m_kept(QApplication::palette()) { QApplication::setPalette(palette); }
    ~AppPalette() { QApplication::setPalette(m_kept); }
    AppPalette(const AppPalette&) = delete;
    AppPalette& operator=(const AppPalette&) = delete;

private:
    QPalette m_kept;
};

}
