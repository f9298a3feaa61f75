#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// One link found in running text: where it stands and the address it names.
struct DetectedLink {
    qsizetype start = 0; // UTF-16 offset in the searched text
    qsizetype length = 0;
    QUrl url;

    bool operator==(const DetectedLink&) const = default;
};

// Finds links in text as people write them: addresses with a scheme, mail addresses
// (as mailto: links) and bare domains such as "example.com/preise" (as http: links).
// Punctuation that ends a sentence or closes a bracket opened before the link is left out.
namespace LinkDetector {
QList<DetectedLink> links(const QString& text);
}
