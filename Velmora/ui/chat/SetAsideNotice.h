#pragma once

#include <QWidget>

#include <QList>
#include <QString>

class QLabel;

// Tells the user, once, that a data file could not be read and was set aside, and where
// the old file now lies. Closed with its button; hidden when nothing was set aside.
class SetAsideNotice : public QWidget {
    Q_OBJECT
public:
    struct File {
        QString name;       // "chats.json"
        QString asidePath;  // where the unreadable file was copied to
    };

    explicit SetAsideNotice(const QList<File>& files, QWidget* parent = nullptr);
    // The files the app's stores set aside while loading in this process.
    static QList<File> filesSetAsideAtStart();

    QString text() const;
    static QString sentence(const File& file);

private:
    QLabel* m_text;
};
