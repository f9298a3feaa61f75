/*
 * Links the installed acoustic model and dictionary into a scratch en-us folder and writes plain
 * text in place of the language model, so the installed files are neither copied nor changed.
 */
#include "support/BrokenSpeechModel.h"

#include "platform/speech/SpeechRecognizer.h"

#include <QDir>
#include <QFile>

BrokenSpeechModel::BrokenSpeechModel() {
    const QString installed = SpeechRecognizer::defaultModelsFolder() + QStringLiteral("/en-us/");
    QDir().mkpath(m_folder.path(QStringLiteral("en-us")));
    for (const char* name : {"en-us", "cmudict-en-us.dict"})
        QFile::link(installed + QString::fromUtf8(name), m_folder.path(QStringLiteral("en-us/") + QString::fromUtf8(name)));
    m_folder.write(QStringLiteral("en-us/en-us.lm.bin"), "not a language model");
}
