#pragma once

#include "documents/ExportFormat.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

// A file the assistant made for an answer; every new value gets its own id.
struct GeneratedFile {
    QUuid id = QUuid::createUuid();
    QString name;  // with its extension
    QByteArray data;
    ExportFormat format = ExportFormat::pdf;

    bool operator==(const GeneratedFile&) const = default;
};
