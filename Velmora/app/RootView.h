#pragma once

#include <QTabWidget>

// The window's content: the chat, core-knowledge and translator tabs.
class RootView : public QTabWidget {
    Q_OBJECT
public:
    explicit RootView(QWidget* parent = nullptr);

    static constexpr int minimumWidthPx = 520;
    static constexpr int minimumHeightPx = 560;
};
