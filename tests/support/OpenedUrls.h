#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the place of the desktop while it lives: every address the program asks the
// desktop to open (web, mail, phone, text message, file) is recorded instead.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);
};
