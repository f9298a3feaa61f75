#pragma once

#include "engine/Art.h"
#include "engine/Routing.h"

#include <QString>
#include <qcoro/qcorotask.h>

class Turn;

// Asks the router what kind of request the message is, corrects its judgement by fixed
// rules and hands the turn to the branch of the final kind: web search, Wikipedia, a text
// job, the place search filter, or the model's ordinary answer. Questions about things to
// do nearby get the weather at the user's place and outings from the web.
class RouterBranch {
public:
    explicit RouterBranch(Turn& turn);

    QCoro::Task<> run();

private:
    void correct(const Routing& routing);
    void override();
    QCoro::Task<> surroundings(Routing routing);
    QCoro::Task<> suggestOutings(QString place, Routing routing);
    QCoro::Task<> dispatch(Routing routing);
    QCoro::Task<> search(Routing routing);
    void close();

    Turn& m_turn;
    Art m_decided = Art::antwort;
    QString m_query;
};
