#pragma once

#include <qcoro/qcorotask.h>

class Turn;

// The end of a turn that the chain did not finish: a direct answer goes straight to the
// finish; otherwise the prompt gets the attachments, file passages and the language hint,
// a weather question may be answered from the forecast, and the model's answer streams
// into the working answer, with one retry after a refusal or an overflow and a second pass
// after an answer that only announces.
class AnswerStage {
public:
    explicit AnswerStage(Turn& turn);

    QCoro::Task<> run();

private:
    void addAttachments();
    void chooseFileAnswer();
    void handOverImages();
    bool asksWeather() const;
    QCoro::Task<bool> answerWeather();
    QCoro::Task<> streamAnswer();
    QCoro::Task<> finish(bool citeSources);
    void showAnswer(const QString& answer);

    Turn& m_turn;
};
