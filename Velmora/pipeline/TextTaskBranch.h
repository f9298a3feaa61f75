#pragma once

#include "engine/Art.h"
#include "engine/Routing.h"

#include <QString>
#include <qcoro/qcorotask.h>

class Turn;

// Summarising, keywords, rewriting and translating as a one-shot job whose result is the
// answer: on the attachments, on the text after a colon, on the text the router quoted or
// on the previous answer. Long attachments are condensed or worked on chunk by chunk. When
// there is nothing to work on or the job fails, the model answers the message instead.
class TextTaskBranch {
public:
    explicit TextTaskBranch(Turn& turn);

    QCoro::Task<> run(Art art, Routing routing);

private:
    QCoro::Task<> runShort(Art art, Routing routing, QString targetLanguage);
    QCoro::Task<> runLong(Art art, QString targetLanguage);
    QCoro::Task<> answerWithJob(Art art, QString text, QString targetLanguage);
    void showProgress(Art art, int section, int total);

    Turn& m_turn;
};
