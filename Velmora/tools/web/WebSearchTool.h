#pragma once

#include "engine/ResearchLog.h"
#include "platform/lm/Tool.h"
#include "tools/web/WebServices.h"

#include <QList>
#include <QString>
#include <memory>

// "websuche": one search on the search engine's HTML results page, the first hits with their
// snippets and addresses, and an excerpt of the first hit page that has readable text. Every
// step the user should see goes into the chat's research log.
class WebSearchTool : public Tool {
public:
    struct Hit {
        QString title;
        QString url;
        QString snippet;

        bool operator==(const Hit&) const = default;
    };

    // The hits of a results page, or why there are none to be had.
    struct Results {
        QList<Hit> hits;
        QString failure;  // empty when the search worked, also when it found nothing

        bool operator==(const Results&) const = default;
    };

    explicit WebSearchTool(std::shared_ptr<ResearchLog> log, WebServices services = WebServices::fromSettings());

    QString name() const override;
    QString description() const override;
    QJsonObject parameters() const override;
    // Never fails: every failure becomes text.
    QCoro::Task<QString> call(QJsonObject arguments) override;

    // The whole search as text for the model; `topic` picks the passages of the page excerpt.
    static QCoro::Task<QString> run(QString query, QString topic, std::shared_ptr<ResearchLog> log,
                                    WebServices services);
    // Fetches and parses the results page. A status outside 2xx, a failed request and the
    // engine's bot check are failures, never an empty list.
    static QCoro::Task<Results> search(QString query, WebServices services);
    // The hits of a results page in page order; ads and hits without a web address are dropped.
    static QList<Hit> parse(const QString& html, const QString& searchDomain);
    // Whether the page is the engine's bot check ("anomaly" page) instead of results.
    static bool isBotCheck(const QString& html);

private:
    std::shared_ptr<ResearchLog> m_log;
    WebServices m_services;
};
