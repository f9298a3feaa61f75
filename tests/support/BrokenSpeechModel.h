#pragma once

#include "support/ScratchFolder.h"

// A folder of recognition models whose English model has the installed acoustic model and
// dictionary but a damaged language model, so it does not load.
class BrokenSpeechModel {
public:
    BrokenSpeechModel();
    QString path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
};
