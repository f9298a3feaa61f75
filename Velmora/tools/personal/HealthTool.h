#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class ResearchLog;

// Recognises questions about the user's own health data in German, English and Swedish.
// This computer has no health data, so every recognised question gets the same answer.
namespace HealthTool {

// What a health question asks for: one measure of the catalog (by id) or a broad topic.
struct Metric {
    enum class Case { catalog, steps, distance, energy, sleep, heart, vitals, workouts, overview };

    Case which = Case::overview;
    QString id; // the catalog entry; empty for every other case

    static Metric catalog(const QString& id) { return {Case::catalog, id}; }
    // The id counts only for catalog measures.
    bool operator==(const Metric& other) const {
        return which == other.which && (which != Case::catalog || id == other.id);
    }
};

// How a catalog measure is aggregated over a period.
enum class Kind { sum, avg, latest };

// One catalog measure. `type` and `unit` name it in the phone health store's terms and
// `label`, `scale`, `digits`, `kind` say how a value would be shown; nothing here reads them.
struct Entry {
    QString id;
    QString type;
    QString de;
    QString en;
    QString sv;
    QString unit;
    QString label; // empty where the value has no unit
    double scale = 1;
    int digits = 0;
    Kind kind = Kind::latest;
    QString keys; // a pattern searched in the lower-cased question

    bool operator==(const Entry&) const = default;
};

// The 38 measures, built on first use; three labels keep the UI language of that moment.
const std::vector<Entry>& catalog();

// The measure a message asks about, or nothing when it is no health question.
std::optional<Metric> metric(const QString& message);

// The answer to a recognised question; it depends on none of its arguments.
QCoro::Task<QString> answer(Metric metric, QString prompt, bool night, ResearchLog& log);

// The German name of the catalog measure `id`, or "Health" for an unknown id.
QString word(const QString& id);

}
