/*
 * Offers the archive search to the language model as a tool and answers its calls with text from
 * the store. The schema from parameters() serves twice: it tells the model what to send, and
 * call() checks the arguments against it before it reads them. A search is logged before it runs.
 */
#include "memory/MemoryTool.h"

#include "engine/ResearchLog.h"
#include "memory/ContextStore.h"
#include "memory/Zeitraum.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/JsonSchemaCheck.h"

#include <QJsonArray>
#include <utility>

MemoryTool::MemoryTool(std::shared_ptr<ResearchLog> log)
    : MemoryTool(std::move(log), ContextStore::shared()) {}

// The store is held by reference and must outlive the tool; the log must not be null, as call()
// uses it unchecked.
MemoryTool::MemoryTool(std::shared_ptr<ResearchLog> log, ContextStore& store)
    : m_log(std::move(log)), m_store(store) {}

QString MemoryTool::name() const {
    return QStringLiteral("gedaechtnis");
}

QString MemoryTool::description() const {
    return QStringLiteral("Durchsucht das Archiv früherer Gespräche mit Datum. Verwenden bei Fragen wie "
                          "'worüber haben wir gestern gesprochen'.");
}

QJsonObject MemoryTool::parameters() const {
    const QJsonObject keyword{{QStringLiteral("type"), QStringLiteral("string")},
                              {QStringLiteral("description"),
                               QStringLiteral("Stichwort zum Suchen, leer lassen für alles im Zeitraum")}};
    const QJsonObject range{{QStringLiteral("type"), QStringLiteral("string")},
                            {QStringLiteral("enum"), QJsonArray::fromStringList(zeitraumNames())},
                            {QStringLiteral("description"), QStringLiteral("Zeitraum der gesucht wird")}};
    // Both keys are required, so a search without a keyword sends "stichwort" as "", not without
    // the key.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject{{QStringLiteral("stichwort"), keyword},
                                                       {QStringLiteral("zeitraum"), range}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("stichwort"), QStringLiteral("zeitraum")}},
            {QStringLiteral("additionalProperties"), false}};
}

QCoro::Task<QString> MemoryTool::call(QJsonObject arguments) {
    // Thrown inside a coroutine, the error reaches the caller when the task is awaited.
    if (const auto violation = JsonSchemaCheck::firstViolation(arguments, parameters()))
        throw GenerationError(GenerationError::Kind::decodingFailure, *violation);
    const QString keywords = arguments.value(QStringLiteral("stichwort")).toString();
    // Dereferenced unchecked: this relies on the schema's enum, so zeitraumFromString() must
    // accept every name zeitraumNames() lists.
    const Zeitraum range = *zeitraumFromString(arguments.value(QStringLiteral("zeitraum")).toString());
    m_log->add(QStringLiteral("Archiv: ") + toString(range) + QStringLiteral(" / ") + keywords);
    co_return m_store.search(keywords, range);
}
