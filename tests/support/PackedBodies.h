#pragma once

#include <QByteArray>

// Bodies packed as servers pack them.
namespace PackedBodies {
// One gzip member.
QByteArray gzip(const QByteArray& bytes);
// A zlib stream, as "deflate" means.
QByteArray zlib(const QByteArray& bytes);
}
