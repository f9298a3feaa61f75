#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class PhotoThumb;

// The photos of an answer as a grid of tiles in the order given: as many columns of at
// least 78 pixels as fit into at most 420, 6 pixels apart, centred.
class PhotoGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int widest = 420;
    static constexpr int spacing = 6;

    explicit PhotoGrid(const QStringList& ids, QWidget* parent = nullptr);

    QList<PhotoThumb*> tiles() const { return m_tiles; }
    int columns() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static int columnsFor(int width, qsizetype count);
    void placeTiles();

    QList<PhotoThumb*> m_tiles;
};
