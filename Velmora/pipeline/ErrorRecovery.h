#pragma once

#include "pipeline/StreamFailure.h"

#include <qcoro/qcorotask.h>

class Turn;

// A refused or overflowing first answer is tried once more: on the permissive model, or
// with the conversation condensed (in file mode: only the question with the files' passages).
// Any other error, and a retry that fails too, ends the turn with the error.
class ErrorRecovery {
public:
    explicit ErrorRecovery(Turn& turn);

    // True when the retry answered; false when the turn ended with an error.
    QCoro::Task<bool> recover(StreamFailure failure);

private:
    void relax();
    QCoro::Task<> condenseConversation();
    QString fileRetryPrompt();

    Turn& m_turn;
};
