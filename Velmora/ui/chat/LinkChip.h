#pragma once

#include <QPushButton>
#include <QUrl>

// A link of an answer as a small capsule button: its title and the symbol of its kind;
// clicking hands the address to the desktop.
class LinkChip : public QPushButton {
    Q_OBJECT
public:
    LinkChip(const QString& title, const QUrl& url, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    QString symbol() const;

signals:
    // No program on the computer took the address; the text says so.
    void openFailed(const QString& message);

private:
    QUrl m_url;
};
