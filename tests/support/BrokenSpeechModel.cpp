#include "support/BrokenSpeechModel.h"

#include <QDir>

BrokenSpeechModel::BrokenSpeechModel() {
    QDir().mkpath(m_folder.path(QStringLiteral("en-us/en-us")));
    for (const char* name : {"en-us/en-us/mdef", "en-us/en-us.lm.bin", "en-us/cmudict-en-us.dict"})
        m_folder.write(QString::fromUtf8(name), "not a model");
}
