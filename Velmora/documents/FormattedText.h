#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <optional>

// The formatted text that PDF and Word files share: paragraphs of runs, built from a
// title and a body of Markdown-like lines.
struct FormattedText {
    enum class Face { regular, bold };

    struct Run {
        QString text;  // may hold a tab after a bullet, never a line break
        Face face = Face::regular;
        double size = 11.5;

        bool operator==(const Run&) const = default;
    };

    // Spacing after the paragraph; an indent above 0 sets the wrapped lines and a left tab
    // stop there and starts the first line 12 points further left.
    struct Style {
        double spacing = 0;
        double lineSpacing = 2;
        double indent = 0;

        double firstLineIndent() const { return indent > 0 ? indent - 12 : 0; }
        bool operator==(const Style&) const = default;
    };

    // The face and size are those of the line's end, which sets an empty line's height.
    struct Paragraph {
        QList<Run> runs;
        Face face = Face::regular;
        double size = 11.5;
        Style style;

        QString text() const;
        bool operator==(const Paragraph&) const = default;
    };

    QList<Paragraph> paragraphs;

    // The system font for a face and a size in points.
    static QFont font(Face face, double size);

    static FormattedText build(const std::optional<QString>& title, const QString& body);

    bool operator==(const FormattedText&) const = default;

private:
    void appendLine(const QString& line);
};
