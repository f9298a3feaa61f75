#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

// Word-processor documents as plain text: docx and odt through their body XML, rtf and doc
// through the rich-text layer; Pages documents give only the preview they carry.
namespace DocumentReader {
struct Preview {
    std::optional<QByteArray> imageData;
    std::optional<QByteArray> pdf;

    bool operator==(const Preview&) const = default;
};

// The document's text, or a Pages preview (at least one of its two parts present).
using Result = std::variant<QString, Preview>;

// Lower-case file-name extensions read here.
const QSet<QString>& extensions();

// The extension of the office document a zip archive holds, judged by its parts: "docx",
// "xlsx" or "pptx" by their main part, an OpenDocument kind by its mimetype entry. None for
// another archive or bytes that are no zip: content sniffing alone calls them all "zip".
std::optional<QString> packagedExtension(const QByteArray& data);
// The extension of the office document these bytes are, judged by their content alone (bytes
// piped in have no name): "doc" for a Word 97–2003 compound file, else packagedExtension's.
std::optional<QString> contentExtension(const QByteArray& data);

// `data` is empty for a package folder. Nothing when the file cannot be read. Blocking
// (inflating, a converter process): call it on a worker thread.
std::optional<Result> read(const QByteArray& data, const QUrl& url);

// Tags stripped, `tab` elements as tabs, matches of the `paragraph` pattern as line breaks,
// lines trimmed, runs of blank lines collapsed to one.
QString xmlText(const QByteArray& xml, const QString& paragraph, const QString& tab);

std::optional<Result> pagesPreview(const QByteArray& data, const QUrl& url);
}
