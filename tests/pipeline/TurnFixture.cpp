/*
 * Sets up, runs and reads back one chat turn at a time. A test changes the workers and queues
 * model replies, then send() hands the workers to the chat and waits until the turn is over. The
 * recording workers and detectors fill the fixture's lists meanwhile, and the helpers read the
 * results from the chat, the store and the model's calls.
 */
#include "TurnFixture.h"

#include "support/LoopbackWebServices.h"
#include "support/TestTasks.h"
#include "tools/web/LocationService.h"

#include <QJsonObject>
#include <algorithm>

TurnFixture::TurnFixture() {
    store.clearChats();
    // No position source in tests: the place comes from memory unless a test supplies one.
    LocationService::setEnabled(false);
    QObject::connect(&chat, &ChatModel::isBusyChanged, [this] { busyChanges.append(chat.isBusy()); });
}

TurnFixture::~TurnFixture() {
    store.clearChats();
}

// Also initialises the workers member, so it may use server, which is declared before it.
// memoryUpdates is declared later and is touched only when the worker runs.
TurnWorkers TurnFixture::recordingWorkers() {
    TurnWorkers standard = TurnWorkers::standard(loopbackWebServices(server));
    standard.updateMemory = [this](MemoryUpdateRequest request) -> QCoro::Task<MemoryUpdateResult> {
        memoryUpdates.append(request);
        co_return MemoryUpdateResult{};
    };
    return standard;
}

void TurnFixture::startOver() {
    chat.newChat();
    // A waiting create request outlives a new chat; the next case must not inherit it.
    chat.setPendingCreate(std::nullopt);
    model = ScriptedModel::install();
    store.clearChats();
    // Drops the detectors and workers that the last case put in place.
    workers = recordingWorkers();
    asked.clear();
    askedTexts.clear();
    memoryUpdates.clear();
    // Emptied after newChat(), so that a change of busy caused by the reset does not count for the
    // next case.
    busyChanges.clear();
}

void TurnFixture::send(const QString& text, const QList<ChatAttachment>& attachments) {
    // Handed over on each send, so changes made to workers since the last turn take effect.
    chat.setWorkers(workers);
    chat.setInput(text);
    chat.setPending(attachments);
    TestTasks::wait(chat.send());
}

// The judgement joins the same queue order as the other replies, so call this before queueing the
// replies that follow the router.
void TurnFixture::routeAs(Art art, const QString& query, const QString& text, const QString& language) {
    model->queueStructured({{"art", toString(art)},
                            {"suchanfrage", query},
                            {"thema", QString()},
                            {"text", text},
                            {"zielsprache", language}});
}

void TurnFixture::claim(TurnStep step, const StepOutcome& outcome) {
    workers.detectors[step] = [this, step, outcome](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        // Recorded when the step is asked, not when its job runs. The job returns its own copy of
        // the outcome.
        asked.append(step);
        askedTexts.append(input.text);
        return [outcome](TurnWorkers::ShowStatus) -> QCoro::Task<StepOutcome> { co_return outcome; };
    };
}

void TurnFixture::decline(TurnStep step) {
    workers.detectors[step] = [this, step](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        asked.append(step);
        askedTexts.append(input.text);
        return std::nullopt;
    };
}

void TurnFixture::serveEmptySearch() {
    server.addRoute({.path = QStringLiteral("/html/"), .body = FixtureServer::fixtureFile(QStringLiteral("web/search-empty.html"))});
}

QStringList TurnFixture::workingTextsDuring(const QString& text, const QList<ChatAttachment>& attachments) {
    QStringList shown;
    // The connection ends with this local object, before shown goes, so no later message change
    // can reach the lambda's references.
    const QObject listening;
    QObject::connect(&chat, &ChatModel::messagesChanged, &listening, [&] {
        if (chat.messages().isEmpty() || !last().working || last().text.isEmpty())
            return;
        // Only a repeat of the text just before is dropped: A, A, B, A gives A, B, A.
        if (shown.isEmpty() || shown.last() != last().text)
            shown.append(last().text);
    });
    send(text, attachments);
    return shown;
}

QStringList TurnFixture::archived() const {
    QStringList texts;
    for (const MemoryEntry& entry : store.entries()) {
        if (entry.kind == MemoryEntry::Kind::chat)
            texts.append(entry.text);
    }
    return texts;
}

QStringList TurnFixture::prompts() const {
    QStringList texts;
    for (const ScriptedCall& call : model->calls())
        texts.append(call.prompt);
    return texts;
}

bool TurnFixture::modelAnswered() const {
    const QList<ScriptedCall> calls = model->calls();
    return std::any_of(calls.cbegin(), calls.cend(), [](const ScriptedCall& call) { return call.streamed; });
}
