#pragma once

#include "engine/Lang.h"

#include <QHash>
#include <QTranslator>

// Qt's own texts for one interface language: the catalogue Debian ships, and the few texts
// of the file dialog that it lacks (Swedish has no "Cancel" and no "Folder" there).
class QtCatalogue : public QTranslator {
    Q_OBJECT
public:
    explicit QtCatalogue(Lang lang);

    // Loads what Qt ships for the language; false when it ships nothing and we add nothing.
    bool load();
    bool isEmpty() const override;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    Lang m_lang;
    bool m_shipped = false;
    QHash<std::pair<QByteArray, QByteArray>, QString> m_added;
};
