#pragma once

#include <QLabel>

// A plain text shown from its start in at most a few wrapped lines; a text that needs more
// ends its last shown line in "…". Line breaks of the text read as spaces.
class PreviewLabel : public QLabel {
    Q_OBJECT
public:
    PreviewLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    QString fullText() const { return m_fullText; }
    // The lines as shown at the label's width.
    QStringList shownLines() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList linesFor(int width) const;

    QString m_fullText;
    int m_maxLines;
};
