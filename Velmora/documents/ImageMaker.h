#pragma once

#include "engine/Lang.h"
#include "engine/ResearchLog.h"
#include "platform/imagegen/ImageCreator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Pictures asked for in plain words ("Zeichne mir eine Katze"), drawn by the image
// generator of this computer.
namespace ImageMaker {

struct Result {
    QString text;                   // the finished answer line, possibly empty
    std::optional<QByteArray> png;  // the drawn picture
    bool useSheet = false;          // no picture could be drawn here directly
    bool notSupported = false;      // this computer has no image generator at all

    bool operator==(const Result&) const = default;
};

// The subject of a picture request in German, English or Swedish; none for any other text
// and for a subject of two characters or fewer.
std::optional<QString> request(const QString& text);
// Sketch, illustration or animation as the text asks, when the generator offers it;
// otherwise its first style.
ImageCreator::Style style(const QString& text, const QList<ImageCreator::Style>& available);
// Draws the subject (translated into English first) in the style the whole prompt asks
// for. Never throws: every failure becomes a result.
QCoro::Task<Result> make(QString subject, QString prompt, Lang lang, std::shared_ptr<ResearchLog> log,
                         ImageCreator::Factory creator = ImageCreator::installed);

// "Hier ist dein Bild: **<subject>**" in the UI language.
QString madeLine(const QString& subject);
// The answer when the generator failed or declined the subject, in the UI language.
QString failedText();
// The picture as PNG when it decodes, else the bytes as they are.
QByteArray pngOrRaw(const QByteArray& bytes);
// Writes the picture into the private temporary folder as "Velmora-Bild-<n>.png" (the
// same name for the same bytes during one run) and gives its path; a failed write is
// ignored.
QString tempPath(const QByteArray& png);

}
