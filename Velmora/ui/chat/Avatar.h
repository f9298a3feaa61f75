#pragma once

#include <QWidget>

// The round badge of a message's author: a person on a plain disc for the user, sparkles on
// the accent gradient for the assistant.
class Avatar : public QWidget {
    Q_OBJECT
public:
    explicit Avatar(bool isUser, int size = 30, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol() const;
    // A little less than half the badge.
    qreal symbolSize() const { return 0.45 * m_size; }

    bool m_isUser;
    int m_size;
};
