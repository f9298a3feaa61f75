#pragma once

#include <QLabel>
#include <QStyle>

// A label showing one of the style's standard icons, drawn when first shown: the style reads
// its icon files through every image-format plugin, which a window that never shows the
// label should not load.
class StandardSymbolLabel : public QLabel {
    Q_OBJECT

public:
    StandardSymbolLabel(QStyle::StandardPixmap symbol, int size, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStyle::StandardPixmap m_symbol;
    int m_size;
};
