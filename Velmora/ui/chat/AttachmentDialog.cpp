#include "ui/chat/AttachmentDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QList<QUrl> AttachmentDialog::choose(QWidget* parent) {
    const QList<QUrl> chosen = QFileDialog::getOpenFileUrls(parent, QString(), QUrl::fromLocalFile(startFolder()));
    remember(chosen);
    return chosen;
}

// A folder that does not exist would open its parent with its name typed in as a file name.
QString AttachmentDialog::startFolder() const {
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void AttachmentDialog::remember(const QList<QUrl>& chosen) {
    if (!chosen.isEmpty() && chosen.first().isLocalFile())
        m_lastFolder = QFileInfo(chosen.first().toLocalFile()).absolutePath();
}
