#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class Turn;

// Every answered turn ends here: source links where the prompt carried web results for
// suggestions, the research-log lines of the turn as the answer's chips, the exchange in the
// memory's archive, and the automatic memory update when the chat takes notes and the turn
// allows it.
class TurnFinish {
public:
    explicit TurnFinish(Turn& turn);

    QCoro::Task<> run(bool citeSources);

    // The answer without its bracketed source tags and, when it names no address itself,
    // with a line naming the first two pages read.
    static QString withSources(const QString& answer, const QStringList& pagesRead);
    // Whether the research-log lines of a turn tell of a web or Wikipedia search.
    static bool searchedIn(const QStringList& turnLines);

private:
    QStringList turnLines() const;
    void citeSources();
    QCoro::Task<> updateMemory(QStringList lines);

    Turn& m_turn;
};
