#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One message of a saved chat: what reopening the chat needs of it.
struct SavedMessage {
    bool isUser = false;
    QString text;
    QDateTime date;
    QStringList tools;           // tool-chip lines of an answer
    QStringList photoIDs;
    QList<QByteArray> imageData; // generated images (PNG)

    bool operator==(const SavedMessage&) const = default;
};
