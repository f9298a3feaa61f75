/*
 * The application keeps only a raw pointer, so the returned owner decides how long the catalogue
 * stays installed.
 */
#include "app/QtTranslations.h"

#include "app/QtCatalogue.h"

#include <QCoreApplication>

namespace QtTranslations {

std::unique_ptr<QTranslator> install(Lang lang) {
    auto catalogue = std::make_unique<QtCatalogue>(lang);
    if (catalogue->load() && QCoreApplication::installTranslator(catalogue.get()))
        return catalogue;
    return nullptr;
}

}
