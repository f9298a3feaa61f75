#pragma once

#include "pipeline/StepOutcome.h"
#include "pipeline/TurnStep.h"

#include <QtGlobal>
#include <qcoro/qcorotask.h>
#include <vector>

class Turn;

// The direct steps a message passes before the model is asked, in their fixed order, each
// behind its gate. The first step whose worker takes the message answers it; the web page
// reader only adds the page to the prompt, and a create request without content asks for it.
class KeywordChain {
public:
    explicit KeywordChain(Turn& turn);

    // True when the turn ended inside the chain (a step's own ending or the content question).
    QCoro::Task<bool> run();

private:
    enum class Gate {
        toolsWithoutAttachment,
        mailReading,
        mailWriting,
        document,
        always,
        receipt,
        webPage,
        direct,
        directButNoCalendarCommand,
        withoutAttachmentOrAnswer,
    };
    struct Slot {
        TurnStep step;
        Gate gate;
        // A step that does something (writes, calls, texts, draws) opens only for a clause that
        // asks for it: not for a refusal, a question or a statement.
        bool acts = false;
    };
    enum class Result { passed, claimed, ended };

    // The steps in chain order; the waiting create request and the content question stand
    // after the first two.
    static const std::vector<Slot>& chainSlots();
    static constexpr qsizetype slotsBeforeCreateRequest = 2;

    void ground();
    bool opens(Gate gate) const;
    bool asked(Slot slot) const;
    QCoro::Task<Result> trySlots(qsizetype first, qsizetype last);
    QCoro::Task<Result> trySlot(Slot slot);
    void joinPendingCreate();
    bool asksForContent();
    QString contentQuestion() const;
    QCoro::Task<> end(StepEnding ending);

    Turn& m_turn;
};
