/*
 * Lays photo tiles out in centred rows without a layout object: column count follows from width
 * and tile count, and both the reported height and the tile positions derive from it, so they
 * agree.
 */
#include "ui/chat/PhotoGrid.h"

#include "ui/chat/PhotoThumb.h"

#include <algorithm>

namespace {
constexpr int pitch = PhotoThumb::side + PhotoGrid::spacing;
}

PhotoGrid::PhotoGrid(const QStringList& ids, QWidget* parent) : QWidget(parent) {
    setMaximumWidth(widest);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (const QString& id : ids)
        m_tiles.append(new PhotoThumb(id, this));
    placeTiles();
}

int PhotoGrid::columnsFor(int width, qsizetype count) {
    // The last column needs no gap after it, so one spacing is added before dividing.
    const int fitting = std::max(1, (std::min(width, widest) + spacing) / pitch);
    // At least 1 even without tiles, since callers divide by it.
    return int(std::clamp<qsizetype>(count, 1, fitting));
}

int PhotoGrid::columns() const {
    return columnsFor(width(), m_tiles.size());
}

QSize PhotoGrid::sizeHint() const {
    const int wanted = std::min<int>(widest, int(m_tiles.size()) * pitch - spacing);
    return {std::max(wanted, PhotoThumb::side), heightForWidth(wanted)};
}

int PhotoGrid::heightForWidth(int width) const {
    if (m_tiles.isEmpty())
        return 0;
    // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const qsizetype rows = (m_tiles.size() + columnsFor(width, m_tiles.size()) - 1) / columnsFor(width, m_tiles.size());
    return int(rows) * pitch - spacing;
}

void PhotoGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTiles();
}

void PhotoGrid::placeTiles() {
    const int count = columns();
    const int used = count * pitch - spacing;
    // A grid narrower than one tile starts at 0, not off the left edge.
    const int left = std::max(0, (std::min(width(), widest) - used) / 2);
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->move(left + int(i % count) * pitch, int(i / count) * pitch);
}
