/*
 * Plays a language model by answering from a queue of prepared items, filled by the queue methods
 * or from a JSON script. Each generate() that finds the model available takes the item at the
 * front, whichever session asks, so items must be queued in the order the steps will run. A tool
 * call is returned at once, while text is streamed as snapshots before the reply or error that
 * ends the step. The first step of a request is also recorded for later inspection and, if a path
 * is set, appended to a log.
 */
#include "platform/lm/ScriptedModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

namespace {
// Up to three prefixes of the text, cut after whole words, the last one the whole text.
QStringList growingSnapshots(const QString& text) {
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ')) {
            cuts.append(i);
        }
    }
    QStringList snapshots;
    // With four spaces, as in "a b c d e", the shares give the indexes 1 and 2, so the prefixes
    // are "a b" and "a b c", each ending before its space.
    for (const double share : {1.0 / 3.0, 2.0 / 3.0}) {
        const qsizetype index = qsizetype(share * cuts.size());
        if (!cuts.isEmpty() && index < cuts.size()) {
            const QString prefix = text.left(cuts.at(index));
            // With a single space both shares land on index 0 and the same prefix is kept once; a
            // leading space would give an empty prefix.
            if (!prefix.isEmpty() && !snapshots.contains(prefix)) {
                snapshots.append(prefix);
            }
        }
    }
    // Empty text yields no snapshots at all, so the handler is not called for it.
    if (!text.isEmpty()) {
        snapshots.append(text);
    }
    return snapshots;
}

std::runtime_error scriptError(const QString& message) {
    return std::runtime_error(message.toStdString());
}
}

QJsonObject ScriptedCall::toJson() const {
    QJsonObject object{
        {QStringLiteral("session"), session},
        {QStringLiteral("guardrails"), SystemLanguageModel::toString(model.guardrails())},
        {QStringLiteral("instructions"), instructions},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("tools"), QJsonArray::fromStringList(toolNames)},
        {QStringLiteral("greedy"), options.greedy},
        {QStringLiteral("maximumResponseTokens"), options.maximumResponseTokens},
        {QStringLiteral("streamed"), streamed},
    };
    // The key is left out, not written as null, when the request has no schema.
    if (schema) {
        object.insert(QStringLiteral("schema"), *schema);
    }
    return object;
}

// The backend and the caller get the same object, so items can still be queued after it is
// installed. It has to be owned by a shared_ptr because generate() calls shared_from_this().
std::shared_ptr<ScriptedModel> ScriptedModel::install() {
    auto model = std::make_shared<ScriptedModel>();
    LanguageModelBackend::install(model);
    return model;
}

// Builds the model without installing it. Throws std::runtime_error for an unreadable file, a
// document that is not an object, or an unknown availability or item; a script without "items"
// gives an empty queue.
std::shared_ptr<ScriptedModel> ScriptedModel::fromScriptFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw scriptError(QStringLiteral("cannot read the model script ") + path);
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        throw scriptError(QStringLiteral("the model script is not a JSON object: ") + path);
    }
    auto model = std::make_shared<ScriptedModel>();
    const QJsonObject script = document.object();
    if (script.contains(QStringLiteral("availability"))) {
        const QString name = script.value(QStringLiteral("availability")).toString();
        // "available" is handled apart because fromString() knows only the reasons for being
        // unavailable.
        if (name != QLatin1String("available")) {
            const auto reason = ModelAvailability::fromString(name);
            if (!reason) {
                throw scriptError(QStringLiteral("unknown availability in the model script: ") + name);
            }
            model->setAvailability(ModelAvailability::unavailable(*reason));
        }
    }
    for (const QJsonValue& item : script.value(QStringLiteral("items")).toArray()) {
        model->m_queue.push_back(itemFromJson(item.toObject()));
    }
    return model;
}

// The keys are tried in a fixed order and the first with the right type wins, so an object with
// both "reply" and "error" is a reply. A value of the wrong type counts as missing.
ScriptedModel::Item ScriptedModel::itemFromJson(const QJsonObject& object) {
    if (object.value(QStringLiteral("reply")).isString()) {
        return {Item::Kind::reply, object.value(QStringLiteral("reply")).toString()};
    }
    if (object.value(QStringLiteral("toolCall")).isObject()) {
        const QJsonObject call = object.value(QStringLiteral("toolCall")).toObject();
        return {Item::Kind::toolCall, {}, call.value(QStringLiteral("name")).toString(),
                call.value(QStringLiteral("arguments")).toObject()};
    }
    if (object.value(QStringLiteral("structured")).isObject()) {
        // The record is kept as compact JSON text, so generate() can return it like any other
        // reply text.
        const QJsonDocument record(object.value(QStringLiteral("structured")).toObject());
        return {Item::Kind::structured, QString::fromUtf8(record.toJson(QJsonDocument::Compact))};
    }
    const QString errorName = object.value(QStringLiteral("error")).toString();
    if (const auto kind = GenerationError::fromString(errorName)) {
        return {Item::Kind::error, object.value(QStringLiteral("partial")).toString(), {}, {}, *kind};
    }
    throw scriptError(QStringLiteral("unknown item in the model script: ") +
                      QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void ScriptedModel::queueReply(const QString& text) {
    m_queue.push_back({Item::Kind::reply, text});
}

void ScriptedModel::queueToolCall(const QString& toolName, const QJsonObject& arguments) {
    m_queue.push_back({Item::Kind::toolCall, {}, toolName, arguments});
}

void ScriptedModel::queueStructured(const QJsonObject& record) {
    m_queue.push_back({Item::Kind::structured,
                       QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))});
}

// The partial text reaches the snapshot handler before generate() throws; empty text means the
// error comes with no snapshot.
void ScriptedModel::queueError(GenerationError::Kind kind, const QString& partialText) {
    m_queue.push_back({Item::Kind::error, partialText, {}, {}, kind});
}

void ScriptedModel::setAvailability(const ModelAvailability& availability) {
    m_availability = availability;
}

void ScriptedModel::setCallLog(const QString& path) {
    m_callLog = path;
}

ModelAvailability ScriptedModel::availability() {
    return m_availability;
}

QCoro::Task<ModelAvailability> ScriptedModel::prepare() {
    // A member handed to co_return would be moved out by the task's promise: return a copy.
    co_return availability();
}

QCoro::Task<int> ScriptedModel::tokenCount(QString text) {
    if (!m_availability.isAvailable()) {
        throw GenerationError(GenerationError::Kind::assetsUnavailable, m_availability.reason());
    }
    // Counts one token per four UTF-16 units, rounded up: 5 units give (5 + 3) / 4 = 2, and empty
    // text gives 0.
    co_return int((text.size() + 3) / 4);
}

int ScriptedModel::openSession() {
    return ++m_sessions;
}

// No state is held per session beyond the recorded calls, so there is nothing to release.
void ScriptedModel::closeSession(int) {}

QCoro::Task<ModelReply> ScriptedModel::generate(int session, ModelRequest request,
                                                SnapshotHandler onSnapshot) {
    // Requests stay asynchronous, as with a real model.
    const auto self = shared_from_this();
    // `self` keeps the model alive through this and later suspensions, even if its other owners
    // let go of it meanwhile.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Later steps of a request are not recorded, as their transcript no longer ends with the
    // prompt. Recording comes before the checks below, so calls that fail there are recorded too.
    if (request.step == 0) {
        record(session, request, bool(onSnapshot));
    }
    if (!m_availability.isAvailable()) {
        throw GenerationError(GenerationError::Kind::assetsUnavailable, m_availability.reason());
    }
    if (m_queue.empty()) {
        throw GenerationError(GenerationError::Kind::decodingFailure,
                              QString::fromUtf8("the scripted model has no reply left"));
    }
    // The item is copied and removed before the next suspension, so another generate() that runs
    // during streaming gets the following item.
    const Item item = m_queue.front();
    m_queue.pop_front();
    ModelReply reply;
    if (item.kind == Item::Kind::toolCall) {
        // A fresh id for each call keeps two calls of the same tool apart.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        reply.toolCalls.append(TranscriptToolCall{id, item.toolName, item.arguments});
        co_return reply;
    }
    // A structured record is sent as one snapshot, since a prefix cut at a space would not be
    // complete JSON.
    const QStringList snapshots =
        item.kind == Item::Kind::structured ? QStringList(item.text) : growingSnapshots(item.text);
    auto streaming = stream(snapshots, onSnapshot);
    co_await std::move(streaming);
    // Thrown only after streaming, so the caller has already seen the partial text when the error
    // arrives.
    if (item.kind == Item::Kind::error) {
        throw GenerationError(item.error, QString::fromUtf8("scripted"));
    }
    reply.text = item.text;
    co_return reply;
}

// The parameters are taken by value so that they live in the coroutine and stay valid across its
// suspensions. The pause after each snapshot lets the event loop run before the next one.
QCoro::Task<> ScriptedModel::stream(QStringList snapshots, SnapshotHandler onSnapshot) {
    if (!onSnapshot) {
        co_return;
    }
    for (const QString& snapshot : snapshots) {
        onSnapshot(snapshot);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
}

// The transcript must have at least one entry, because its last one is read without a check.
void ScriptedModel::record(int session, const ModelRequest& request, bool streamed) {
    ScriptedCall call;
    call.session = session;
    call.model = request.model;
    call.instructions = request.transcript.instructions();
    for (const auto& tool : request.tools) {
        call.toolNames.append(tool->name());
    }
    call.options = request.options;
    // The first step of a request answers its prompt, the transcript's last entry.
    const TranscriptEntry& prompt = request.transcript.entries.last();
    call.prompt = prompt.text;
    call.schema = prompt.responseSchema;
    call.includeSchemaInPrompt = prompt.includeSchemaInPrompt;
    call.streamed = streamed;
    call.cachePriority = request.cachePriority;
    call.transcript = request.transcript;
    m_calls.append(call);

    if (!m_callLog.isEmpty()) {
        QFile log(m_callLog);
        // The log is opened for each call and gets one JSON object per line. If it cannot be
        // opened the line is skipped, but the call is still in m_calls.
        if (log.open(QIODevice::Append)) {
            log.write(QJsonDocument(call.toJson()).toJson(QJsonDocument::Compact) + '\n');
        }
    }
}
