/*
 * Turns a title and lines of Markdown-like text into styled paragraphs. build splits the body and
 * trims each line, appendLine asks shapeOf for the line's face, size, spacing and prefix, then
 * cuts the text into runs at the bold marks. Each body line becomes one paragraph, blank ones
 * included, so the order and number of lines survive.
 */
#include "documents/FormattedText.h"

#include "platform/text/Spaces.h"

#include <QFontDatabase>

namespace {
constexpr double bodySize = 11.5;

using Face = FormattedText::Face;
using Style = FormattedText::Style;

const Style titleStyle{14, 2, 0};
const Style lineStyle{6, 2, 0};
// The first line starts at 16 - 12 = 4 points, and the tab after the bullet moves its text to 16,
// in line with the wrapped lines.
const Style bulletStyle{3, 2, 16};
const Style emptyLineStyle{2, 2, 0};

struct LineShape {
    QString text;
    Face face = Face::regular;
    double size = bodySize;
    Style style = lineStyle;
    QString prefix;
};

qsizetype leadingHashes(const QString& line) {
    qsizetype count = 0;
    while (count < line.size() && line.at(count) == u'#')
        ++count;
    return count;
}

bool isBullet(const QString& line) {
    return line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* "))
        || line.startsWith(QStringLiteral("\u2022 "));
}

LineShape shapeOf(const QString& line) {
    // No space is needed after the hashes: "#Plan" is a 16-point heading, and two or more hashes
    // give 13.5.
    if (const qsizetype level = leadingHashes(line); level > 0)
        return {Spaces::trimmed(line.mid(level)), Face::bold, level == 1 ? 16.0 : 13.5, lineStyle, {}};
    // Each marker isBullet accepts is two characters long, so mid(2) removes exactly the marker;
    // all become the same bullet and tab.
    if (isBullet(line))
        return {line.mid(2), Face::regular, bodySize, bulletStyle, QStringLiteral("\u2022\t")};
    return {line, Face::regular, bodySize, lineStyle, {}};
}
}

QString FormattedText::Paragraph::text() const {
    QString joined;
    for (const Run& run : runs)
        joined += run.text;
    return joined;
}

QFont FormattedText::font(Face face, double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    font.setWeight(face == Face::bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

FormattedText FormattedText::build(const std::optional<QString>& title, const QString& body) {
    FormattedText formatted;
    if (title && !title->isEmpty())
        formatted.paragraphs.append({{{*title, Face::bold, 20}}, Face::bold, 20, titleStyle});
    for (const QString& line : body.split(u'\n'))
        formatted.appendLine(Spaces::trimmed(line));
    return formatted;
}

void FormattedText::appendLine(const QString& line) {
    if (line.isEmpty()) {
        paragraphs.append({{}, Face::regular, bodySize, emptyLineStyle});
        return;
    }
    const LineShape shape = shapeOf(line);
    Paragraph paragraph{{}, shape.face, shape.size, shape.style};
    if (!shape.prefix.isEmpty())
        paragraph.runs.append({shape.prefix, shape.face, shape.size});
    // Text between pairs of "**" is bold; an unpaired "**" makes the rest of the line bold.
    const QStringList parts = shape.text.split(QStringLiteral("**"));
    for (qsizetype index = 0; index < parts.size(); ++index) {
        // Skipping keeps the index running, so parity holds: "**a** b" splits into "", "a" and "
        // b", and only index 1 is bold.
        if (parts.at(index).isEmpty())
            continue;
        if (index % 2 == 1)
            paragraph.runs.append({parts.at(index), Face::bold, bodySize});
        else
            paragraph.runs.append({parts.at(index), shape.face, shape.size});
    }
    paragraphs.append(paragraph);
}
