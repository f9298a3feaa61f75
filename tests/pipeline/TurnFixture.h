#pragma once

#include "pipeline/TurnWorkers.h"
#include "support/ChatFixture.h"
#include "support/FixtureServer.h"
#include "support/UiLanguage.h"

#include <QList>
#include <QStringList>

// A chat whose turns run against the scripted model, with web services on a loopback
// server, a German interface and workers a test can replace. The memory update is recorded
// instead of run.
class TurnFixture : public ChatFixture {
protected:
    TurnFixture();
    ~TurnFixture() override;

    // Sends as the user would and waits until the turn is over.
    void send(const QString& text, const QList<ChatAttachment>& attachments = {});
    // The router's judgement of the next message that reaches it.
    void routeAs(Art art, const QString& query = {}, const QString& text = {}, const QString& language = {});
    // The step's worker takes every message it is asked about and gives this outcome.
    void claim(TurnStep step, const StepOutcome& outcome);
    // The step's worker is asked, but takes nothing.
    void decline(TurnStep step);
    void serveEmptySearch();
    // A new chat on a new scripted model with the standard workers and nothing recorded, for
    // the next case of a table.
    void startOver();

    // Sends and gives what the working answer showed while it was still being made, in order:
    // status lines, progress and a direct answer, but no streamed text.
    QStringList workingTextsDuring(const QString& text, const QList<ChatAttachment>& attachments = {});

    const ChatMessage& last() const { return chat.messages().last(); }
    QStringList archived() const;
    QStringList prompts() const;
    // Whether the model wrote an answer (a streamed request) in this case.
    bool modelAnswered() const;

private:
    TurnWorkers recordingWorkers();

protected:

    UiLanguage german{Lang::de};
    FixtureServer server;
    TurnWorkers workers = recordingWorkers();
    QList<TurnStep> asked;                    // steps whose worker was asked, in order
    QStringList askedTexts;                   // the turn text each of them was given
    QList<MemoryUpdateRequest> memoryUpdates;
    QList<bool> busyChanges;
};
