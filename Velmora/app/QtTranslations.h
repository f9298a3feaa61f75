#pragma once

#include "engine/Lang.h"

#include <QTranslator>
#include <memory>

// Qt's own texts (the file dialogs' labels, the standard buttons) in the interface language,
// from the translations Qt ships and the few we add where they lack some.
namespace QtTranslations {
// Installs them in the running application until the returned object goes; none when Qt
// ships none for the language.
std::unique_ptr<QTranslator> install(Lang lang);
}
