#pragma once

#include "memory/Clock.h"
#include "platform/photos/PhotoAsset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ResearchLog;

// Shows or counts the photos of a time span, and hands the newest photo to a question
// about it, from the user's photo library.
namespace PhotosTool {

// [start, end), with a label that reads after the photo count ("der letzten 7 Tage").
struct TimeSpan {
    QDateTime start;
    QDateTime end;
    QString label;

    bool operator==(const TimeSpan&) const = default;
};

// The answer and the ids of the photos shown under it, newest first.
struct Shown {
    QString text;
    QStringList ids;

    bool operator==(const Shown&) const = default;
};

// Most photos an answer shows.
constexpr qsizetype maxShown = 24;

bool asksAboutLastPhoto(const QString& text);
bool asksForPhotos(const QString& text);
TimeSpan range(const QString& text, const QDateTime& now);

QCoro::Task<bool> access();
// The images created in [from, to), newest first.
QCoro::Task<QList<PhotoAsset>> assets(QDateTime from, QDateTime to);
QCoro::Task<Shown> show(QString text, std::shared_ptr<ResearchLog> log, Clock clock = systemClock());
// The shown photos as text, for where no grid shows them (the command line): one line per
// photo with its file and the date it was taken, in the order of `ids`; ids no longer in the
// library are left out.
QCoro::Task<QString> listing(QStringList ids);
// The newest image's bytes, unchanged, in a "Foto-<digits>.jpg" file (0600) of the private temporary
// folder; none without access, without images, or when it cannot be written.
QCoro::Task<std::optional<QUrl>> latestPhotoFile();

}
