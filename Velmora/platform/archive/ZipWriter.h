#pragma once

#include <QByteArray>

// A zip archive built in memory, entry by entry. Implemented in the zip module (over libzip),
// so inline throughout: the module links none of the app's code. One archive per writer.
class ZipWriter {
public:
    virtual ~ZipWriter() = default;

    // Adds the entry `name` (UTF-8) holding `bytes`, stored in the order added; false when
    // the archive could not take it, after which `finish` gives nothing.
    virtual bool add(const char* name, QByteArray bytes) = 0;
    // The archive's bytes; empty on failure. Call once, after the last `add`.
    virtual QByteArray finish() = 0;
};
