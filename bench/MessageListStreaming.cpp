// The chat list while an answer streams in: what one snapshot of the last message costs
// at 50 and 500 messages, and opening a chat of 50 and 500 messages. Each snapshot should
// touch only its own row, so the cost must not grow with the length of the chat; only the
// rows near the view are built, so opening must not either.
#include "engine/ChatModel.h"
#include "support/EventLoop.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
constexpr double openGoalSeconds = 0.5;

QList<ChatMessage> conversation(int count) {
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i) {
        const bool user = i % 2 == 0;
        messages.append(ChatMessage(user, user ? QStringLiteral("Frage Nummer %1: wie war das noch?").arg(i)
                                               : QStringLiteral("Antwort %1 mit **etwas** mehr Text, damit die Zeile "
                                                                "umbricht und Platz braucht, wie eine echte Antwort.")
                                                     .arg(i)));
    }
    return messages;
}

void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void snapshot(benchmark::State& state) {
    ChatModel model;
    model.setMessages(conversation(int(state.range(0))));
    MessageList list(model);
    list.resize(700, 600);
    list.show();
    settle();
    const QUuid last = model.messages().last().id();
    // The first snapshot scrolls from the top to the end, which builds the rows there.
    QString text = QStringLiteral("Wort ");
    model.updateMessage(last, [&](ChatMessage& message) { message.text = text; });
    EventLoop::runFor(500, 10);
    for (auto _ : state) {
        text += QStringLiteral("Wort ");
        model.updateMessage(last, [&](ChatMessage& message) { message.text = text; });
        settle();
    }
}
BENCHMARK(snapshot)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// Opening a saved chat: from handing the messages to the shown list until its last row is
// built, laid out and at the bottom of the view (the scroll's animation of 0.2 s included).
// The goal is under 0.5 s at 500 messages.
bool lastRowInPlace(const MessageList& list) {
    const QList<MessageRow*> rows = list.rows();
    const QWidget* content = list.widget();
    if (rows.isEmpty() || !rows.last()->findChild<Bubble*>() || content->height() < content->heightForWidth(content->width()))
        return false;
    const int bottomInView = rows.last()->geometry().bottom() - list.verticalScrollBar()->value();
    const int viewHeight = list.viewport()->height();
    return bottomInView <= viewHeight && bottomInView > viewHeight - 30;
}

void openChat(benchmark::State& state) {
    const QList<ChatMessage> messages = conversation(int(state.range(0)));
    ChatModel model;
    MessageList list(model);
    list.resize(700, 600);
    list.show();
    settle();
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        model.setMessages(messages);
        while (!lastRowInPlace(list) && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
        model.setMessages({});
        settle();
    }
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    state.counters["median_ms"] = median * 1e3;
    state.counters["goal_ms"] = openGoalSeconds * 1e3;
    state.counters["within_goal"] = median < openGoalSeconds ? 1 : 0;
}
BENCHMARK(openChat)->Arg(50)->Arg(500)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
