#pragma once

#include <QByteArray>
#include <QString>

// Word and OpenDocument files as the word processors write them: the body XML inside a zip
// with the usual companion entries.
namespace OfficeFiles {
// `body` goes inside <w:body>.
QByteArray docx(const QString& body);
// `body` goes inside <office:text>.
QByteArray odt(const QString& body);
}
