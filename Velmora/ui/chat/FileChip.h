#pragma once

#include "documents/GeneratedFile.h"
#include "ui/Surface.h"

// A file the assistant made, with buttons to open it and to save it elsewhere.
class FileChip : public Surface {
    Q_OBJECT
public:
    explicit FileChip(const GeneratedFile& file, QWidget* parent = nullptr);

signals:
    void openRequested(const GeneratedFile& file);
    void saveRequested(const GeneratedFile& file);
};
