#pragma once

#include <QByteArray>
#include <QImage>

// One-page PDFs of a few hundred bytes that keep Poppler drawing for minutes at the size
// pages are drawn for text recognition, each in a way its abort check does not reach. Their
// text layers are empty, so a loader goes on to draw them.
namespace HostilePdfs {
// The page filled with a tiling pattern whose cells, a thousandth of a point wide, each show
// a glyph.
QByteArray patternOfGlyphs();
// The same with a line in each cell.
QByteArray patternOfLines();
// Forms `levels` deep, each drawing the next ten times; the last strokes a line.
QByteArray formsOfLines(int levels = 6);
// Those forms, with `scan` drawn over the whole page after them.
QByteArray scanOverFormsOfLines(const QImage& scan);
// Forty glyphs of a Type 3 font whose glyph draws forms five deep.
QByteArray type3FanOut();
}
