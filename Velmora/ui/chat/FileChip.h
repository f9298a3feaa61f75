#pragma once

#include "documents/GeneratedFile.h"
#include "ui/Surface.h"

// A file the assistant made, with buttons to open it, to save it elsewhere and, where the
// desktop can hand it to a mail program, to mail it.
class FileChip : public Surface {
    Q_OBJECT
public:
    explicit FileChip(const GeneratedFile& file, QWidget* parent = nullptr);

signals:
    void openRequested(const GeneratedFile& file);
    void saveRequested(const GeneratedFile& file);
    void mailRequested(const GeneratedFile& file);
};
