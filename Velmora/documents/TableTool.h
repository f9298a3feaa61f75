#pragma once

#include "documents/CSVTable.h"
#include "documents/TabellenOperation.h"
#include "platform/lm/Tool.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class ResearchLog;

// The model's tool "tabelle": exact sums, averages, extremes, counts and distinct values
// of one column of the current table, optionally only over rows where another column
// holds a value. Answers in German; every computation is also written to the chat's log.
class TableTool final : public Tool {
public:
    struct Arguments {
        QString spalte;
        TabellenOperation operation = TabellenOperation::summe;
        QString filterSpalte;
        QString filterWert;

        // Nothing when a field is missing or the operation is not one of the raw values.
        static std::optional<Arguments> fromJson(const QJsonObject& json);
        QJsonObject toJson() const;
        bool operator==(const Arguments&) const = default;
    };

    // The sentence for the model, and whether it is a result worth a log line.
    struct Answer {
        QString text;
        bool logged = false;
        bool operator==(const Answer&) const = default;
    };

    explicit TableTool(std::shared_ptr<ResearchLog> log);

    QString name() const override;
    QString description() const override;
    QJsonObject parameters() const override;
    // Throws a decoding failure for arguments that do not fit the schema.
    QCoro::Task<QString> call(QJsonObject arguments) override;

    static Answer answer(const CSVTable& table, const Arguments& arguments);

private:
    std::shared_ptr<ResearchLog> m_log;
};
