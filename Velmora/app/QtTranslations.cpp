#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace QtTranslations {

std::unique_ptr<QTranslator> install(Lang lang) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    // German comes as qtbase_de; Swedish only in the older catalogue of all of Qt.
    for (const QString& catalogue : {QStringLiteral("qtbase_"), QStringLiteral("qt_")}) {
        if (translator->load(catalogue + lang.rawValue(), folder) && QCoreApplication::installTranslator(translator.get()))
            return translator;
    }
    return nullptr;
}

}
