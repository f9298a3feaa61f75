// An answer that carries a table of 20,000 rows, shown in the chat list and scrolled
// through with the wheel's steps and the keyboard: the longest time the window's thread is
// held at once (goal: 100 ms), and the memory the shown table takes beside the table's own.
#include "engine/ChatModel.h"
#include "support/EventLoop.h"
#include "support/PeakMemory.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/TableGrid.h"
#include "ui/chat/TableTile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {
// A single benchmark builds a synthetic table, puts it into a chat model that a shown list
// displays, and then drives that list by scroll bar and key events. A timer-based probe lives on
// the same thread throughout, so it can tick only when the code returns to the event loop.
// Resident memory is read around each stage, and the differences become counters. The order
// matters: the table must exist before the peak is reset, or its own bytes would count as the cost
// of showing it.
constexpr double goalMilliseconds = 100;

// Takes the first number after the field name, which the kernel gives in kB, so "VmRSS:  2048 kB"
// yields 2097152. Returns 0 if the file can't be opened or has no such line.
qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Every cell follows from the row number, so runs are repeatable. Row 1234 gets "3.03.2024",
// "Freizeit" and "-334,34"; the remainder by 28 keeps the day valid, and LL keeps the product from
// overflowing int at large row counts.
TableData bookings(int rows) {
    static const QStringList kinds{QStringLiteral("Lebensmittel"), QStringLiteral("Miete"), QStringLiteral("Freizeit"),
                                   QStringLiteral("Kartenzahlung Bäckerei Kranz am Markt, Filiale Nord")};
    TableData table{QStringLiteral("Buchungen"), {"Datum", "Kategorie", "Betrag", "Notiz", "Konto", "Beleg"}, {}};
    for (int row = 0; row < rows; ++row)
        table.rows.append({QStringLiteral("%1.03.2024").arg(row % 28 + 1), kinds.at(row % kinds.size()),
                           QStringLiteral("-%1,%2").arg(row % 900).arg(row % 100, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Zeile %1").arg(row), QStringLiteral("DE%1").arg(row * 7919LL % 1000000007LL),
                           QStringLiteral("B-%1").arg(row)});
    return table;
}

// The longest gap between the beats of a timer that asks for one every millisecond: how
// long the thread did not come back to its events.
class Heartbeat {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.nsecsElapsed());
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }
    // Counts the gap still open as well: if the longest finished gap is 25 ms but the last beat
    // was 40 ms ago, the result is 40. Without that, a block lasting right up to this call would
    // be missed.
    double longestMilliseconds() const { return double(std::max(m_longest, m_clock.nsecsElapsed())) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &up);
}

void bigTableAnswer(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        const qint64 bare = residentBytes();
        ChatMessage answer(false, QStringLiteral("Hier ist die Tabelle aller Buchungen."));
        answer.table = bookings(rows);
        const qint64 tableBytes = residentBytes() - bare;
        ChatModel model;
        model.setMessages({ChatMessage(true, QStringLiteral("Erstelle eine Tabelle aller Buchungen"))});
        MessageList list(model);
        list.resize(800, 700);
        list.show();
        EventLoop::runFor(300);
        PeakMemory::resetPeak();
        const qint64 before = PeakMemory::peakResidentBytes();
        QElapsedTimer shown;
        shown.start();
        double longest = 0;
        {
            // Starts before the answer is handed over, so work done directly inside setMessages
            // counts too.
            Heartbeat beat;
            model.setMessages({model.messages().first(), answer});
            TableTile* tile = nullptr;
            // Gives up after two minutes; tile then stays null and the keyboard part is skipped.
            while (!tile && shown.elapsed() < 120000) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                tile = list.rows().last()->findChild<TableTile*>();
            }
            EventLoop::runFor(500);
            // Includes the half second of settling just above.
            state.counters["shown_ms"] = double(shown.elapsed());
            // Wheel steps down through the table, then the keyboard from its start.
            QScrollBar* bar = list.verticalScrollBar();
            for (int step = 1; step <= 10; ++step) {
                // Multiplies before dividing, as step / 10 alone would be 0 until the last step.
                // The maximum is read anew each time because it can change with the layout.
                bar->setValue(bar->maximum() * step / 10);
                EventLoop::runFor(50);
            }
            if (tile) {
                tile->grid()->setFocus(Qt::TabFocusReason);
                for (int page = 0; page < 20; ++page) {
                    press(tile->grid(), Qt::Key_PageDown);
                    EventLoop::runFor(20);
                }
                press(tile->grid(), Qt::Key_End, Qt::ControlModifier);
                EventLoop::runFor(100);
            }
            longest = beat.longestMilliseconds();
        }
        const qint64 peak = PeakMemory::peakResidentBytes() - before;
        state.counters["longest_busy_ms"] = longest;
        state.counters["goal_ms"] = goalMilliseconds;
        state.counters["busy_to_goal"] = longest / goalMilliseconds;
        state.counters["table_MB"] = double(tableBytes) / (1024 * 1024);
        state.counters["shown_peak_MB"] = double(peak) / (1024 * 1024);
        state.counters["within_goal"] = longest <= goalMilliseconds ? 1 : 0;
    }
}
// The counters are assigned, not summed, so they describe one pass. The benchmark's own time also
// covers building the table and the fixed waits.
BENCHMARK(bigTableAnswer)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed. A value set by
    // the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
