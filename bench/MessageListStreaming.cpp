// The chat list while an answer streams in: what one snapshot of the last message costs
// at 50 and 500 messages, and opening a chat of 500 messages. Each snapshot should touch
// only its own row, so the cost must not grow with the length of the chat.
#include "engine/ChatModel.h"
#include "ui/chat/MessageList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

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
    QString text;
    for (auto _ : state) {
        text += QStringLiteral("Wort ");
        model.updateMessage(last, [&](ChatMessage& message) { message.text = text; });
        settle();
    }
}
BENCHMARK(snapshot)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void openLongChat(benchmark::State& state) {
    const QList<ChatMessage> messages = conversation(500);
    for (auto _ : state) {
        ChatModel model;
        model.setMessages(messages);
        MessageList list(model);
        list.resize(700, 600);
        list.show();
        settle();
    }
}
BENCHMARK(openLongChat)->Unit(benchmark::kMillisecond)->Iterations(3);

}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
