#pragma once

#include "engine/ResearchLog.h"
#include "platform/lm/Tool.h"
#include "tools/web/WebServices.h"

#include <QString>
#include <QUrl>
#include <memory>

// "wikipediaSuche": looks a term up in one language edition of Wikipedia and returns the
// summaries of the first two articles with their addresses and, for a topic, the passages of
// the first article about it. Its steps go into the chat's research log.
class WikiTool : public Tool {
public:
    WikiTool(std::shared_ptr<ResearchLog> log, QString language, WebServices services = WebServices::fromSettings());

    QString name() const override;
    QString description() const override;
    QJsonObject parameters() const override;
    // Never fails: every failure becomes text.
    QCoro::Task<QString> call(QJsonObject arguments) override;

    // The whole lookup as text for the model.
    static QCoro::Task<QString> run(QString term, QString topic, QString language, std::shared_ptr<ResearchLog> log,
                                    WebServices services);

    // The addresses of the three requests of a lookup.
    static QUrl searchUrl(const QUrl& edition, const QString& term);
    static QUrl fullTextUrl(const QUrl& edition, const QString& title);
    // The title is one path segment: a slash or a space in it is percent-encoded.
    static QUrl summaryUrl(const QUrl& edition, const QString& title);

private:
    std::shared_ptr<ResearchLog> m_log;
    QString m_language;
    WebServices m_services;
};
