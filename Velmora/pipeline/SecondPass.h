#pragma once

#include <qcoro/qcorotask.h>

class Turn;

// An answer that only announces a web search gets a real one and is written again from
// its results; an answer that only announces a check is asked once more to answer directly.
// Then a leading sentence that merely states today's date goes, unless the date was asked.
class SecondPass {
public:
    explicit SecondPass(Turn& turn);

    // False when a pass failed and the turn ended with its error.
    QCoro::Task<bool> run();

private:
    bool searchedAlready() const;
    QCoro::Task<bool> searchPass();
    QCoro::Task<bool> actionPass();

    Turn& m_turn;
};
