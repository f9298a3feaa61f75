#pragma once

#include "support/ScratchFolder.h"

// A folder of recognition models whose English model has all its files but does not load.
class BrokenSpeechModel {
public:
    BrokenSpeechModel();
    QString path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
};
