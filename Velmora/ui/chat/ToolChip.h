#pragma once

#include <QWidget>

class ElidedLabel;

// One research-log line of an answer: its symbol and its text in the UI language, shortened
// in the middle when the row is narrow.
class ToolChip : public QWidget {
    Q_OBJECT
public:
    explicit ToolChip(const QString& entry, QWidget* parent = nullptr);

    QString text() const;
    QString symbol() const { return m_symbol; }

private:
    QString m_symbol;
    ElidedLabel* m_label;
};
