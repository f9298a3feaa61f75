#pragma once

#include <QByteArray>

// Bodies packed as servers and zip writers pack them.
namespace PackedBodies {
// One gzip member.
QByteArray gzip(const QByteArray& bytes);
// A zlib stream, as "deflate" means.
QByteArray zlib(const QByteArray& bytes);
// A bare deflate stream, as a zip entry holds it, packed as tightly as zlib can.
QByteArray rawDeflate(const QByteArray& bytes);
}
