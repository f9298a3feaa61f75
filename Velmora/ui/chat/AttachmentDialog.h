#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QWidget;

// The file dialog for attachments. It opens in the folder the user last attached from, else
// in the documents folder, and never where another of the app's dialogs was left (such as
// the data folder after choosing a model).
class AttachmentDialog {
public:
    // The chosen files; none when the user cancelled.
    QList<QUrl> choose(QWidget* parent);
    QString startFolder() const;
    void remember(const QList<QUrl>& chosen);

private:
    QString m_lastFolder;
};
