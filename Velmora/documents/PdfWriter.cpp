#include "documents/PdfWriter.h"

#include "documents/CSVTable.h"
#include "engine/Lang.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <unicode/uchar.h>

namespace {
constexpr double left = 56;

// An A4 sheet upright or on its side, in points.
struct Sheet {
    double width = 595;
    double height = 842;

    constexpr double textWidth() const { return width - 2 * left; }
    // The layout is given with the origin at the bottom-left, y upwards; Qt draws from the
    // top-left, y downwards.
    constexpr double fromTop(double y) const { return height - y; }
    // Where the header row's bottom edge is on the first page and on the others, where the
    // title's baseline is.
    double firstHeaderEdge() const { return height - 160; }
    double headerEdge() const { return height - 76; }
    double titleBaseline() const { return height - 118; }
};

constexpr Sheet portrait{595, 842};
constexpr Sheet landscape{842, 595};
constexpr double textWidth = portrait.textWidth();

constexpr double rowHeight = 20;
constexpr double cellPadding = 8;
constexpr double lowestRowEdge = 64;
constexpr double cellSize = 10.5;

using Face = FormattedText::Face;

// Emoji need a font with outlines: the colour emoji font the screen uses has only bitmaps,
// which a PDF shows as nothing. Symbola draws them; an emoji no font here has becomes a
// visible box, and a skin-tone modifier it cannot draw is left out.
const QString emojiFamily = QStringLiteral("Symbola");

// Letters are drawn one by one, unshaped where the script needs no shaping: a ligature ("fi"
// as one glyph) is lost to a search in the PDF and to copying from it.
QFont pdfFont(Face face, double size) {
    QFont font = FormattedText::font(face, size);
    font.setFamilies({QFontInfo(font).family(), emojiFamily});
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

// Whether the text font or the emoji font itself has the glyph (not a fallback font).
bool drawable(char32_t c) {
    static const QRawFont text = QRawFont::fromFont(QFont(QFontInfo(FormattedText::font(Face::regular, 10)).family()));
    static const QRawFont emoji = QRawFont::fromFont(QFont(emojiFamily));
    return text.supportsCharacter(c) || emoji.supportsCharacter(c);
}

// Latin letters, which the text font has: most cells hold nothing else.
bool isLatin(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0250; });
}

QString printable(const QString& text) {
    if (isLatin(text))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (drawable(c))
            shown += QString::fromUcs4(&c, 1);
        else if (u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC))
            shown += QChar(0x25A1);
        else if (!u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_MODIFIER))
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

// A4 pages in points, drawn one after another into bytes.
class PdfPages {
public:
    explicit PdfPages(const std::optional<QImage>& logo, Sheet sheet = portrait)
        : m_logo(logo), m_sheet(sheet), m_writer(&m_buffer) {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setPageSize(QPageSize(QPageSize::A4));
        m_writer.setPageOrientation(sheet.width > sheet.height ? QPageLayout::Landscape : QPageLayout::Portrait);
        m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        m_writer.setResolution(72);
        m_writer.setCreator(QString());
        m_ready = m_painter.begin(&m_writer);
    }

    bool isReady() const { return m_ready; }
    QPainter& painter() { return m_painter; }
    // Text is measured on the page itself: other devices measure at another resolution.
    QPaintDevice* device() { return &m_writer; }
    bool hasLogo() const { return m_logo.has_value(); }

    // The sheet of the pages from the next one on: a wide table lies on its side after
    // upright text.
    void turnTo(Sheet sheet) {
        m_writer.setPageOrientation(sheet.width > sheet.height ? QPageLayout::Landscape : QPageLayout::Portrait);
        m_sheet = sheet;
    }

    // Starts the next page; the first one is open from the start and carries the logo.
    void beginPage(int index) {
        if (index > 0)
            m_writer.newPage();
        else if (m_logo)
            drawLogo();
    }

    void drawFooter(int index) {
        m_painter.setFont(pdfFont(Face::regular, 8.5));
        m_painter.setPen(Qt::black);
        m_painter.drawText(QPointF(m_sheet.width - 96, m_sheet.fromTop(36)),
                           Lang::ui().page() + u' ' + QString::number(index + 1));
    }

    QByteArray finish() {
        m_painter.end();
        return m_buffer.data();
    }

private:
    void drawLogo() {
        const double height = 26;
        const double width = height * m_logo->width() / m_logo->height();
        m_painter.drawImage(QRectF(left, m_sheet.fromTop(m_sheet.height - 70 + height), width, height), *m_logo);
    }

    std::optional<QImage> m_logo;
    Sheet m_sheet;
    QBuffer m_buffer;
    QPdfWriter m_writer;
    QPainter m_painter;
    bool m_ready = false;
};

// ---- text PDF ----

QTextCharFormat charFormat(Face face, double size) {
    QTextCharFormat format;
    format.setFont(pdfFont(face, size));
    return format;
}

QTextBlockFormat blockFormat(const FormattedText::Paragraph& paragraph) {
    QTextBlockFormat format;
    const FormattedText::Style& style = paragraph.style;
    format.setBottomMargin(style.spacing);
    format.setLineHeight(style.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setLeftMargin(style.indent);
    format.setTextIndent(style.firstLineIndent() - style.indent);
    if (style.indent > 0)
        format.setTabPositions({QTextOption::Tab(style.indent, QTextOption::LeftTab)});
    return format;
}

std::unique_ptr<QTextDocument> layOut(const FormattedText& formatted, QPaintDevice* device) {
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(device);
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setTextWidth(textWidth);
    QTextCursor cursor(document.get());
    // One change for the layout to follow, not one per paragraph.
    cursor.beginEditBlock();
    bool first = true;
    for (const FormattedText::Paragraph& paragraph : formatted.paragraphs) {
        const QTextCharFormat lineEnd = charFormat(paragraph.face, paragraph.size);
        if (first) {
            cursor.setBlockFormat(blockFormat(paragraph));
            cursor.setBlockCharFormat(lineEnd);
        } else {
            cursor.insertBlock(blockFormat(paragraph), lineEnd);
        }
        first = false;
        for (const FormattedText::Run& run : paragraph.runs)
            cursor.insertText(printable(run.text), charFormat(run.face, run.size));
    }
    cursor.endEditBlock();
    document->documentLayout()->documentSize();  // lays everything out once
    return document;
}

struct LineBox {
    double top = 0;
    double bottom = 0;
    int block = 0;  // the number of the paragraph the line belongs to
    int line = 0;   // the line's number within its paragraph
};

QList<LineBox> lineBoxes(const QTextDocument& document) {
    QList<LineBox> boxes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int index = 0; index < layout->lineCount(); ++index) {
            const QTextLine line = layout->lineAt(index);
            const double top = layout->position().y() + line.y();
            boxes.append({top, top + line.height(), block.blockNumber(), index});
        }
    }
    return boxes;
}

// Draws the lines from `first` to before `end` and no others: a paragraph that runs over
// a page break is drawn in part on each page, so its text is in the file once.
void drawLines(QPainter& painter, const QTextDocument& document, const QList<LineBox>& lines, qsizetype first,
               qsizetype end) {
    QTextBlock block = document.findBlockByNumber(lines.at(first).block);
    for (qsizetype index = first; index < end; ++index) {
        const LineBox& box = lines.at(index);
        while (block.isValid() && block.blockNumber() < box.block)
            block = block.next();
        const QTextLayout* layout = block.layout();
        layout->lineAt(box.line).draw(&painter, layout->position());
    }
}

// ---- table PDF ----

bool isNumberColumn(const TableData& table, qsizetype column) {
    static const Regex date(QStringLiteral("\\d\\.\\d{1,2}\\.\\d"));
    bool any = false;
    for (const QStringList& row : table.rows) {
        const QString cell = row.value(column);
        if (cell.isEmpty())
            continue;
        if (!CSVTable::number(cell) || date.matches(cell))
            return false;
        any = true;
    }
    return any;
}

bool isTotalRow(const QStringList& row) {
    static const QStringList words{QStringLiteral("gesamt"), QStringLiteral("total"),
                                   QStringLiteral("totalt")};
    return !row.isEmpty() && words.contains(TextFold::lower(row.first()));
}

// The widths of words in one font, each distinct word measured once: a table repeats its
// categories and dates, and every word is needed for the column widths, the wrapping and
// the alignment. A line is as wide as its words and the spaces between them.
class WordWidths {
public:
    WordWidths(const QFont& font, QPaintDevice* device) : m_metrics(font, device), m_space(m_metrics.horizontalAdvance(u' ')) {}

    double of(const QString& word) {
        const auto found = m_widths.constFind(word);
        if (found != m_widths.cend())
            return *found;
        const double width = m_metrics.horizontalAdvance(word);
        m_widths.insert(word, width);
        return width;
    }

    double space() const { return m_space; }
    const QFontMetricsF& metrics() const { return m_metrics; }

private:
    QFontMetricsF m_metrics;
    double m_space;
    QHash<QString, double> m_widths;
};

// The two faces of the cells at one size.
struct CellFonts {
    CellFonts(double size, QPaintDevice* device)
        : size(size), regular(pdfFont(Face::regular, size)), bold(pdfFont(Face::bold, size)),
          regularWidths(regular, device), boldWidths(bold, device) {}

    const QFont& font(Face face) const { return face == Face::bold ? bold : regular; }
    WordWidths& widths(Face face) { return face == Face::bold ? boldWidths : regularWidths; }

    double size;
    QFont regular;
    QFont bold;
    WordWidths regularWidths;
    WordWidths boldWidths;
};

// A column's room for text: how wide it would like to be (its widest line), how narrow it
// may get before a word of its cells has to break, and before a word of its header has to.
struct Extent {
    double natural = 0;
    double least = 0;
    double headerLeast = 0;
};

void widen(double& natural, double& least, WordWidths& widths, const QString& text) {
    for (const QString& line : TableData::linesOf(text)) {
        double lineWidth = 0;
        bool first = true;
        for (const QString& word : line.split(u' ')) {
            const double width = widths.of(word);
            least = std::max(least, width);
            lineWidth += first ? width : widths.space() + width;
            first = false;
        }
        natural = std::max(natural, lineWidth);
    }
}

QList<Extent> extentsOf(const TableData& table, CellFonts& fonts) {
    QList<Extent> extents(table.header.size());
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        Extent& extent = extents[column];
        widen(extent.natural, extent.headerLeast, fonts.boldWidths, printable(table.header.at(column)));
    }
    for (const QStringList& row : table.rows) {
        WordWidths& widths = fonts.widths(isTotalRow(row) ? Face::bold : Face::regular);
        for (qsizetype column = 0; column < extents.size(); ++column) {
            if (column < row.size() && !row.at(column).isEmpty())
                widen(extents[column].natural, extents[column].least, widths, printable(row.at(column)));
        }
    }
    return extents;
}

// When the widest words of all columns together are wider than the room, only the widest
// are cut, all to the one width at which they fill it: those words break, and a column of
// short words (amounts, dates) keeps its width instead of being shrunk along with them.
void capLeastWidths(QList<double>& leasts, double room) {
    QList<double> sorted = leasts;
    std::sort(sorted.begin(), sorted.end());
    qsizetype left = sorted.size();
    for (const double least : sorted) {
        if (least * double(left) > room)
            break;
        room -= least;
        --left;
    }
    if (left == 0)
        return;
    const double cap = room / double(left);
    for (double& least : leasts)
        least = std::min(least, cap);
}

double sum(const QList<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

constexpr double tightPadding = 4;
constexpr double smallestSize = 8;
// The least room a column's text gets, so that every cell's lines end.
constexpr double narrowestText = 12;

// How a table fits the text width: the cell font's size, the padding on each side of a
// cell, and every column's width.
struct Fit {
    double size = cellSize;
    double padding = cellPadding;
    QList<double> widths;
};

// The smallest room the words of a column and its header take at `scale` of the measured
// size: a header word breaks only where it is wider than any column ("Journ/alCod/e" cannot
// be searched for).
QList<double> leastWidths(const QList<Extent>& extents, double scale) {
    QList<double> leasts;
    for (const Extent& extent : extents)
        leasts.append(std::max(extent.least, extent.headerLeast) * scale);
    return leasts;
}

// A word wider than this (a link, a reference, a sentence without spaces) breaks wherever
// the table is drawn, and does not turn the sheet or split the columns.
constexpr double widestWord = 160;

// Whether the words of the columns fit `width` whole at the smallest size and padding.
bool wordsFit(const QList<Extent>& extents, double width) {
    const double room = width - double(extents.size()) * 2 * tightPadding;
    double words = 0;
    for (const double least : leastWidths(extents, smallestSize / cellSize))
        words += std::min(least, widestWord);
    return words <= room * 0.98;
}

// A table narrower than the text keeps its natural widths. A wider one gives up, in turn,
// until no word is cut: some padding, then some font size (down to 8 points). Where only words wider than any column (links,
// references) are left too wide, the smallest size keeps the others whole and only those
// are cut (above); a table whose common words do not fit either keeps its size. Whatever
// the words leave goes to the columns by how much more they would need.
Fit fitOf(const QList<Extent>& extents, double width) {
    const double columns = double(extents.size());
    const double wholeWords = sum(leastWidths(extents, 1));
    if (wholeWords + columns * 2 * cellPadding <= width)
        return {};
    const double room = width - columns * 2 * tightPadding;
    if (wholeWords <= room)
        return {cellSize, tightPadding, {}};
    // A little below the exact ratio: widths do not shrink quite in step with the size.
    const double size = std::floor(cellSize * room / wholeWords * 0.98 * 4) / 4;
    if (size >= smallestSize)
        return {size, tightPadding, {}};
    if (sum(leastWidths(extents, smallestSize / cellSize)) <= room * 0.98 || wordsFit(extents, width))
        return {smallestSize, tightPadding, {}};
    return {};
}

void distribute(Fit& fit, const QList<Extent>& extents, double width) {
    const double room = std::max(width - double(extents.size()) * 2 * fit.padding, double(extents.size()) * narrowestText);
    QList<double> leasts = leastWidths(extents, 1);
    if (sum(leasts) > room)
        capLeastWidths(leasts, room);
    double natural = 0;
    for (const Extent& extent : extents)
        natural += extent.natural;
    const double least = sum(leasts);
    fit.widths.clear();
    for (qsizetype column = 0; column < extents.size(); ++column) {
        const double wanted = std::max(extents.at(column).natural, leasts.at(column));
        double text = wanted;
        if (natural > room) {
            if (least >= room)
                text = leasts.at(column) * room / least;
            else
                text = leasts.at(column) + (room - least) * (wanted - leasts.at(column)) / std::max(natural - least, 1e-9);
        }
        fit.widths.append(std::max(text, narrowestText) + 2 * fit.padding);
    }
}

// One line of a cell and its width.
struct Line {
    QString text;
    double width = 0;
};

// A word wider than the column as pieces that fit it, cut between characters: each
// character is measured once, so a long unbroken cell (a hash, a base64 value) takes time
// linear in its length. Every piece holds at least one character.
QList<Line> piecesOf(const QString& word, const QFontMetricsF& metrics, double room) {
    QList<Line> pieces;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0;
    qsizetype at = 0;
    double width = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        const double advance = metrics.horizontalAdvance(word.mid(at, next - at));
        if (at > start && width + advance > room) {
            const QString piece = word.mid(start, at - start);
            pieces.append({piece, metrics.horizontalAdvance(piece)});
            start = at;
            width = 0;
        }
        width += advance;
        at = next;
    }
    const QString last = word.mid(start);
    pieces.append({last, metrics.horizontalAdvance(last)});
    return pieces;
}

// A cell's text as the lines it takes in a column: its own line breaks, and breaks at
// spaces (inside a word only when it is wider than the column) so that no line is cut.
QList<Line> cellLines(const QString& text, WordWidths& widths, double room) {
    QList<Line> lines;
    for (const QString& paragraph : TableData::linesOf(text)) {
        Line line;
        for (const QString& word : paragraph.split(u' ')) {
            const double width = widths.of(word);
            const double joined = line.text.isEmpty() ? width : line.width + widths.space() + width;
            if (joined <= room) {
                line = {line.text.isEmpty() ? word : QString(line.text + u' ' + word), joined};
                continue;
            }
            if (!line.text.isEmpty())
                lines.append(line);
            if (width <= room) {
                line = {word, width};
                continue;
            }
            // Rare: cut into pieces, which are not kept for other cells.
            QList<Line> pieces = piecesOf(word, widths.metrics(), room);
            line = pieces.takeLast();
            lines.append(pieces);
        }
        lines.append(line);
    }
    return lines;
}

// The columns a table is drawn with, and on which sheet: upright while the words of its
// cells fit whole, on its side while they fit there, else in groups of columns that fit
// on a sheet on its side, each starting with the first column so that a row can be found
// again. Every group is drawn with all rows before the next begins.
struct Layout {
    Sheet sheet = portrait;
    QList<QList<qsizetype>> groups;
};

QList<Extent> extentsAt(const QList<Extent>& extents, const QList<qsizetype>& columns) {
    QList<Extent> picked;
    for (const qsizetype column : columns)
        picked.append(extents.at(column));
    return picked;
}

Layout layoutOf(const QList<Extent>& extents) {
    QList<qsizetype> all(extents.size());
    std::iota(all.begin(), all.end(), 0);
    if (wordsFit(extents, portrait.textWidth()) || extents.size() < 2)
        return {portrait, {all}};
    if (wordsFit(extents, landscape.textWidth()))
        return {landscape, {all}};
    Layout layout{landscape, {}};
    QList<qsizetype> group{0};
    for (qsizetype column = 1; column < extents.size(); ++column) {
        group.append(column);
        if (group.size() > 2 && !wordsFit(extentsAt(extents, group), landscape.textWidth())) {
            group.removeLast();
            layout.groups.append(group);
            group = {0, column};
        }
    }
    layout.groups.append(group);
    return layout;
}

TableData columnsOf(const TableData& table, const QList<qsizetype>& columns) {
    if (columns.size() == table.header.size())
        return table;
    const auto picked = [&columns](const QStringList& cells) {
        QStringList kept;
        for (const qsizetype column : columns) {
            if (column >= cells.size())
                break;
            kept.append(cells.at(column));
        }
        return kept;
    };
    TableData part{table.title, picked(table.header), {}};
    part.rows.reserve(table.rows.size());
    for (const QStringList& row : table.rows)
        part.rows.append(picked(row));
    return part;
}

class TableGrid {
public:
    TableGrid(const TableData& table, QPaintDevice* device, Sheet sheet, std::shared_ptr<CellFonts> fonts,
              QList<Extent> extents)
        : m_table(table), m_sheet(sheet), m_fonts(std::move(fonts)) {
        m_fit = fitOf(extents, sheet.textWidth());
        if (m_fit.size != m_fonts->size) {
            m_fonts = std::make_shared<CellFonts>(m_fit.size, device);
            extents = extentsOf(table, *m_fonts);
        }
        distribute(m_fit, extents, sheet.textWidth());
        for (qsizetype column = 0; column < table.header.size(); ++column)
            m_numeric.append(isNumberColumn(table, column));
        m_width = sum(m_fit.widths);
        m_header = rowOf(m_table.header, Face::bold);
    }

    // Draws the header row whose bottom edge is at `edge`, then as many rows from `next`
    // as fit above the lowest edge; returns the index of the first row left over.
    qsizetype drawPage(QPainter& painter, double edge, qsizetype next) {
        painter.fillRect(band(edge, m_header.height), QColor::fromRgbF(0.05, 0.12, 0.18, 0.08));
        drawCells(painter, m_header, edge);
        painter.setPen(QPen(QColor::fromRgbF(0.05, 0.12, 0.18, 0.6), 0.8));
        drawRule(painter, edge);
        double y = edge;
        for (; next < m_table.rows.size(); ++next) {
            const QStringList& cells = m_table.rows.at(next);
            const bool total = isTotalRow(cells);
            const Row row = rowOf(cells, total ? Face::bold : Face::regular);
            // The first row of a page is drawn whatever its height, so every page moves on.
            if (y - row.height <= lowestRowEdge && y < edge)
                break;
            y -= row.height;
            if (next % 2 == 1)
                painter.fillRect(band(y, row.height), QColor::fromRgbF(0.96, 0.65, 0.14, 0.07));
            drawCells(painter, row, y);
            if (total)
                drawRule(painter, y + row.height);
        }
        return next;
    }

    // How far the header row reaches above its bottom edge.
    double headerHeight() const { return m_header.height; }

private:
    struct Row {
        QList<QList<Line>> lines;  // per column
        Face face = Face::regular;
        double height = rowHeight;
    };

    // The tallest row a page holds below a header of one line.
    double tallestRow() const { return m_sheet.headerEdge() - lowestRowEdge - rowHeight; }

    // One line keeps the grid's height; every further line of its tallest cell adds a line.
    Row rowOf(const QStringList& cells, Face face) {
        WordWidths& widths = m_fonts->widths(face);
        const double lineSpacing = widths.metrics().lineSpacing();
        Row row{{}, face, rowHeight};
        const qsizetype mostLines = qsizetype((tallestRow() - rowHeight) / lineSpacing) + 1;
        qsizetype tallest = 1;
        for (qsizetype column = 0; column < m_fit.widths.size(); ++column) {
            const double room = m_fit.widths.at(column) - 2 * m_fit.padding;
            QList<Line> lines = cellLines(printable(cells.value(column)), widths, room);
            // A cell longer than a page ends where the page does, and says so.
            if (lines.size() > mostLines) {
                lines = lines.mid(0, mostLines);
                lines.last().text += QStringLiteral(" \u2026");
                lines.last().width = widths.metrics().horizontalAdvance(lines.last().text);
            }
            tallest = std::max(tallest, lines.size());
            row.lines.append(lines);
        }
        row.height = rowHeight + double(tallest - 1) * lineSpacing;
        return row;
    }

    QRectF band(double edge, double height) const {
        return QRectF(left, m_sheet.fromTop(edge + height), m_width, height);
    }

    void drawRule(QPainter& painter, double edge) const {
        painter.drawLine(QPointF(left, m_sheet.fromTop(edge)), QPointF(left + m_width, m_sheet.fromTop(edge)));
    }

    // Wrapped lines fit their cell; only a character wider than a narrow column is clipped
    // at its edge, as clipping every cell makes the PDF slow to write and to show.
    void drawCells(QPainter& painter, const Row& row, double edge) const {
        const double lineSpacing = m_fonts->widths(row.face).metrics().lineSpacing();
        const double firstBaseline = edge + row.height - (rowHeight - 6.5);
        painter.setFont(m_fonts->font(row.face));
        painter.setPen(Qt::black);
        double x = left;
        for (qsizetype column = 0; column < m_fit.widths.size(); ++column) {
            const double width = m_fit.widths.at(column);
            const double room = width - 2 * m_fit.padding;
            const QList<Line>& lines = row.lines.at(column);
            const bool overflows = std::any_of(lines.begin(), lines.end(), [&](const Line& line) { return line.width > room; });
            if (overflows) {
                painter.save();
                painter.setClipRect(QRectF(x, m_sheet.fromTop(edge + row.height), width, row.height));
            }
            double baseline = firstBaseline;
            for (const Line& line : lines) {
                double origin = x + m_fit.padding;
                if (m_numeric.at(column))
                    origin = x + width - m_fit.padding - std::min(room, line.width);
                painter.drawText(QPointF(origin, m_sheet.fromTop(baseline)), line.text);
                baseline -= lineSpacing;
            }
            if (overflows)
                painter.restore();
            x += width;
        }
    }

    const TableData& m_table;
    Sheet m_sheet;
    std::shared_ptr<CellFonts> m_fonts;
    Fit m_fit;
    QList<bool> m_numeric;
    double m_width = 0;
    Row m_header;
};

// Draws the text from page `index` on; returns the index of the page after its last.
int drawText(PdfPages& pages, const FormattedText& formatted, int index) {
    const std::unique_ptr<QTextDocument> document = layOut(formatted, pages.device());
    const QList<LineBox> lines = lineBoxes(*document);
    qsizetype next = 0;
    for (;; ++index) {
        pages.beginPage(index);
        const double topMargin = index == 0 && pages.hasLogo() ? 100 : 56;
        const double frameHeight = 778 - topMargin;
        const double start = lines.isEmpty() ? 0 : lines.at(next).top;
        // A line taller than the frame still gets a page of its own.
        qsizetype end = std::min(next + 1, lines.size());
        while (end < lines.size() && lines.at(end).bottom - start <= frameHeight)
            ++end;
        if (end > next) {
            QPainter& painter = pages.painter();
            painter.save();
            painter.translate(left, topMargin - start);
            drawLines(painter, *document, lines, next, end);
            painter.restore();
        }
        pages.drawFooter(index);
        if (end >= lines.size())
            return index + 1;
        next = end;
    }
}

// How a table is drawn, measured on the pages' own device: the sheet's side does not change
// a width.
struct TablePlan {
    std::shared_ptr<CellFonts> fonts;
    QList<Extent> extents;
    Layout layout;
};

TablePlan planOf(const TableData& table, QPaintDevice* device) {
    auto fonts = std::make_shared<CellFonts>(cellSize, device);
    QList<Extent> extents = extentsOf(table, *fonts);
    const Layout layout = layoutOf(extents);
    return {std::move(fonts), std::move(extents), layout};
}

// Draws the table from page `index` on, each group of columns from a page of its own under
// the title; returns the index of the page after its last.
int drawTable(PdfPages& pages, const TableData& table, const TablePlan& plan, int index) {
    const Sheet sheet = plan.layout.sheet;
    pages.turnTo(sheet);
    for (const QList<qsizetype>& columns : plan.layout.groups) {
        const TableData part = columnsOf(table, columns);
        TableGrid grid(part, pages.device(), sheet, plan.fonts, extentsAt(plan.extents, columns));
        // A header of several lines reaches down, not into the title.
        const double headerDrop = grid.headerHeight() - rowHeight;
        qsizetype next = 0;
        for (bool first = true; first || next < part.rows.size(); first = false, ++index) {
            pages.beginPage(index);
            QPainter& painter = pages.painter();
            double edge = sheet.headerEdge() - headerDrop;
            if (first) {
                painter.setFont(pdfFont(Face::bold, 20));
                painter.setPen(Qt::black);
                painter.drawText(QPointF(left, sheet.fromTop(sheet.titleBaseline())), printable(table.title));
                edge = sheet.firstHeaderEdge() - headerDrop;
            }
            next = grid.drawPage(painter, edge, next);
            pages.drawFooter(index);
        }
    }
    return index;
}
}

namespace PdfWriter {
QByteArray text(const FormattedText& formatted, const std::optional<QImage>& logo) {
    PdfPages pages(logo);
    if (!pages.isReady())
        return {};
    drawText(pages, formatted, 0);
    return pages.finish();
}

QByteArray table(const TableData& table, const std::optional<QImage>& logo) {
    PdfPages measuring(std::nullopt);
    if (!measuring.isReady())
        return {};
    const TablePlan plan = planOf(table, measuring.device());
    PdfPages pages(logo, plan.layout.sheet);
    if (!pages.isReady())
        return {};
    drawTable(pages, table, plan, 0);
    return pages.finish();
}

QByteArray answer(const FormattedText& formatted, const TableData& table, const std::optional<QImage>& logo) {
    PdfPages pages(logo);
    if (!pages.isReady())
        return {};
    const TablePlan plan = planOf(table, pages.device());
    drawTable(pages, table, plan, drawText(pages, formatted, 0));
    return pages.finish();
}
}
