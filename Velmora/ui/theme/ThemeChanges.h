#pragma once

#include <QObject>

// Tells themed views that the stored theme changed, so that they redraw.
class ThemeChanges : public QObject {
    Q_OBJECT
public:
    static ThemeChanges& shared();

signals:
    void changed();
};
