// "Was habe ich morgen vor?" reads the whole calendar folder. This measures the agenda of
// one day over a folder of 5,000 events (500 of them recurring), as the running app asks
// it again and as the first question after a start; the question as a whole `velmora ask`
// command over that folder, over an empty folder, and over an empty folder beside a memory of
// 10,000 notes and 10,000 exchanges, each against `velmora --version` in the same round (goal:
// each at most 120 ms more than the start alone); over one file of 50,000 events, in turns with
// `velmora --version` and with recurring-ical-events reading the same file for the same day
// (goal: 1 s at most); the instructions of these commands as callgrind counts them, where the
// machine's load blurs the times; and the agenda and checking off a to-do over the files that
// used to stall it: a 7 MB line, 300,000 nested components, rules that never match or match
// every second of the year, 300,000 RDATEs or EXDATEs. Goal: under 100 ms for the agenda.
#include "memory/MemoryFile.h"
#include "platform/calendar/CalendarStore.h"

#include "support/BenchMedians.h"
#include "support/CallgrindCount.h"
#include "support/PairedRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr double goalMs = 100.0;
constexpr double askGoalOverStartMs = 120.0;
constexpr double largeFileAskGoalMs = 1000.0;
const QTimeZone berlin("Europe/Berlin");
const QDateTime tomorrow(QDate(2026, 12, 26), QTime(0, 0), berlin);

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray eventFile(int i, const QByteArray& lines) {
    const QByteArray uid = "event-" + QByteArray::number(i);
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20200101T000000Z\r\nSUMMARY:Termin " + QByteArray::number(i) +
           "\r\nLOCATION:Raum 4\r\nDESCRIPTION:Bitte die Unterlagen mitbringen\\, danke.\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Five years of one-off events, and every tenth file a series: daily, weekly in Berlin's
// time, monthly or yearly, some started long ago, some with exceptions.
void writeCalendar(const QString& root) {
    for (const char* collection : {"privat", "arbeit"})
        QDir(root).mkpath(QString::fromLatin1(collection));
    const QDateTime first(QDate(2022, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int i = 0; i < 5000; ++i) {
        QByteArray lines;
        const QDateTime start = first.addSecs(qint64(i) * 31 * 3600);
        const QByteArray stamp = start.toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
        const QByteArray end = start.addSecs(3600).toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
        if (i % 10 != 0) {
            lines = "DTSTART:" + stamp + "\r\nDTEND:" + end + "\r\n";
        } else {
            switch ((i / 10) % 4) {
            case 0:
                lines = "DTSTART:" + stamp + "\r\nDTEND:" + end + "\r\nRRULE:FREQ=DAILY\r\nEXDATE:" + stamp + "\r\n";
                break;
            case 1:
                lines = "DTSTART;TZID=Europe/Berlin:20150105T090000\r\nDTEND;TZID=Europe/Berlin:20150105T093000\r\n"
                        "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,SA\r\n";
                break;
            case 2:
                lines = "DTSTART;VALUE=DATE:19900126\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-6\r\n";
                break;
            default:
                lines = "DTSTART;VALUE=DATE:19801226\r\nRRULE:FREQ=YEARLY\r\n";
            }
        }
        const QString collection = i % 3 == 0 ? u"arbeit"_s : u"privat"_s;
        writeFile(root + u"/"_s + collection + u"/event-"_s + QString::number(i) + u".ics"_s, eventFile(i, lines));
    }
}

double agendaMs(const CalendarStore& store, qsizetype* events = nullptr) {
    QElapsedTimer timer;
    timer.start();
    const CalendarStore::Agenda agenda = store.agenda(tomorrow, tomorrow.addDays(1));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (events)
        *events = agenda.events.size();
    return ms;
}

// The running app asks again: the folder is the same.
void agendaTomorrow(benchmark::State& state) {
    QTemporaryDir root;
    writeCalendar(root.path());
    const CalendarStore store(root.path(), berlin);
    agendaMs(store);
    std::vector<double> samples;
    qsizetype events = 0;
    for (auto _ : state)
        samples.push_back(agendaMs(store, &events));
    state.counters["events"] = double(events);
    BenchMedians::note(state, "agendaTomorrow", samples);
}

// The first question after a start reads and parses every file: two folders in turn.
void firstAgendaAfterStart(benchmark::State& state) {
    QTemporaryDir one;
    QTemporaryDir other;
    writeCalendar(one.path());
    writeCalendar(other.path());
    std::vector<double> samples;
    int turn = 0;
    for (auto _ : state)
        samples.push_back(agendaMs(CalendarStore((turn++ % 2 ? one : other).path(), berlin)));
    BenchMedians::note(state, "firstAgendaAfterStart", samples);
}

// A command from a terminal, in a data folder of its own: start-up, and for the question the
// agenda and the answer.
double commandMs(const QString& dataHome, const QStringList& arguments) {
    QProcess command;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, dataHome);
    command.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    command.start(QStringLiteral(VELMORA_APP), arguments);
    if (!command.waitForFinished(-1) || command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0)
        qFatal("velmora %s failed: %s", qPrintable(arguments.join(u' ')), command.readAllStandardError().constData());
    return double(timer.nsecsElapsed()) / 1e6;
}

// A memory of 10,000 notes in a window of its own and 10,000 archived exchanges, as the app's
// data folder under `dataHome` holds it.
void writeMemory(const QString& dataHome) {
    const ContextWindow window{QUuid::createUuid(), u"Viel"_s, 1'000'000, std::nullopt};
    MemoryFile::Content content;
    content.windows = {window};
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int i = 0; i < 10'000; ++i) {
        const QDateTime date = start.addSecs(i * 60);
        content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::note,
                                u"Der Nutzer mag Tee Nummer %1"_s.arg(i), window.id, true, 9});
        content.entries.append({QUuid::createUuid(), date, MemoryEntry::Kind::chat,
                                u"Nutzer: Wie wird das Wetter morgen in Malmö, Frage %1?\nKI: Sonnig, bis 21 Grad."_s.arg(i),
                                {}, {}, {}});
    }
    QDir(dataHome).mkpath(u"Velmora"_s);
    writeFile(dataHome + u"/Velmora/context.json"_s, MemoryFile::encode(content));
}

// Each command's times, round by round, and the start alone's in the same rounds.
std::map<std::string, std::vector<double>>& commandRounds() {
    static std::map<std::string, std::vector<double>> byName;
    return byName;
}

// The commands in turns, so a change in the machine's load falls on all alike; the start alone
// (`velmora --version`) in each round shows what the question adds to it.
void askCommand(benchmark::State& state) {
    QTemporaryDir full;
    QTemporaryDir empty;
    QTemporaryDir remembering;
    writeCalendar(full.path() + u"/calendars"_s);
    QDir(empty.path()).mkpath(u"calendars"_s);
    QDir(remembering.path()).mkpath(u"calendars"_s);
    writeMemory(remembering.path());
    const QStringList question{u"ask"_s, u"Was habe ich morgen vor?"_s};
    std::map<std::string, std::vector<double>>& rounds = commandRounds();
    PairedRuns::printLoad("before the commands");
    for (auto _ : state) {
        rounds["askCommand/5000events"].push_back(commandMs(full.path(), question));
        rounds["askCommand/emptyCalendar"].push_back(commandMs(empty.path(), question));
        rounds["askCommand/emptyCalendarBigMemory"].push_back(commandMs(remembering.path(), question));
        rounds["askCommand/versionOnly"].push_back(commandMs(empty.path(), {u"--version"_s}));
    }
    PairedRuns::printLoad("after the commands");
    for (const auto& [name, samples] : rounds)
        BenchMedians::note(state, name, samples);
}

// The median of the rounds' differences between a command and the start alone.
void printOverStart(const std::string& name, const char* what) {
    const auto& rounds = commandRounds();
    const auto command = rounds.find(name);
    const auto start = rounds.find("askCommand/versionOnly");
    if (command == rounds.end() || start == rounds.end())
        return;
    std::vector<double> over;
    for (size_t i = 0; i < std::min(command->second.size(), start->second.size()); ++i)
        over.push_back(command->second[i] - start->second[i]);
    const double median = PairedRuns::median(over);
    const double ask = PairedRuns::median(command->second);
    const double alone = PairedRuns::median(start->second);
    std::printf("the question %s: %.1f ms over the start alone (median of %zu rounds), goal <= +%.0f ms: %s; "
                "the question %.1f ms, velmora --version %.1f ms, ratio %.2f\n",
                what, median, over.size(), askGoalOverStartMs,
                median <= askGoalOverStartMs ? "meets the goal" : "MISSES the goal", ask, alone, ask / alone);
}

// One file of 50,000 one-off events over ten years, as a calendar exported whole: about 7 MB.
QByteArray largeCalendar() {
    QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nX-WR-CALNAME:Export\r\n";
    const QDateTime first(QDate(2018, 1, 1), QTime(7, 0), QTimeZone::utc());
    for (int i = 0; i < 50000; ++i) {
        const QDateTime start = first.addSecs(qint64(i) * 6311);
        const QByteArray zone = i % 10 == 0 ? "TZID=Europe/Berlin:" : "";
        const QString format = zone.isEmpty() ? u"yyyyMMdd'T'HHmmss'Z'"_s : u"yyyyMMdd'T'HHmmss"_s;
        file += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\n"
                "DTSTART" + (zone.isEmpty() ? ":" : ";" + zone) + start.toString(format).toLatin1() + "\r\nDTEND" +
                (zone.isEmpty() ? ":" : ";" + zone) + start.addSecs(2700).toString(format).toLatin1() +
                "\r\nSUMMARY:Termin " + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    }
    return file + "END:VCALENDAR\r\n";
}

// recurring-ical-events lists the events of the day the question asks for, as the agenda does;
// 0 when it cannot run.
double peerMs(const QString& file) {
    static const QString script = uR"(import sys, datetime, icalendar, recurring_ical_events
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
print(len(recurring_ical_events.of(calendar).at(datetime.date.fromisoformat(sys.argv[2]))))
)"_s;
    QProcess peer;
    QElapsedTimer timer;
    timer.start();
    peer.start(u"/usr/bin/python3"_s,
               {u"-c"_s, script, file, QDate::currentDate().addDays(1).toString(Qt::ISODate)});
    if (!peer.waitForFinished(-1) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        return 0;
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<double>& largeFileRounds(const std::string& side) {
    static std::map<std::string, std::vector<double>> bySide;
    return bySide[side];
}

// The question as a command over that one file: every command parses it afresh. In turns with
// the start alone and the peer, so a change in the machine's load falls on all alike.
void askLargeFile(benchmark::State& state) {
    QTemporaryDir home;
    QDir(home.path()).mkpath(u"calendars/export"_s);
    const QByteArray bytes = largeCalendar();
    const QString file = home.path() + u"/calendars/export/export.ics"_s;
    writeFile(file, bytes);
    PairedRuns::printLoad("before the large file");
    for (auto _ : state) {
        largeFileRounds("ours").push_back(commandMs(home.path(), {u"ask"_s, u"Was habe ich morgen vor?"_s}));
        largeFileRounds("start").push_back(commandMs(home.path(), {u"--version"_s}));
        largeFileRounds("peer").push_back(peerMs(file));
    }
    PairedRuns::printLoad("after the large file");
    state.counters["bytes"] = double(bytes.size());
    BenchMedians::note(state, "askCommand/oneFile50000events", largeFileRounds("ours"));
}

void printLargeFile() {
    const std::vector<double>& ours = largeFileRounds("ours");
    if (ours.empty())
        return;
    const double median = PairedRuns::median(ours);
    std::printf("the question over one file of 50,000 events: %.1f ms, goal <= %.0f ms: %s; velmora --version %.1f ms, "
                "recurring-ical-events %.1f ms; ours / recurring-ical-events: ",
                median, largeFileAskGoalMs, median <= largeFileAskGoalMs ? "meets the goal" : "MISSES the goal",
                PairedRuns::median(largeFileRounds("start")), PairedRuns::median(largeFileRounds("peer")));
    PairedRuns::printRatios(PairedRuns::ratios(ours, largeFileRounds("peer")));
    std::printf("\n");
}

// The same commands counted in instructions, each in a home of its own: the start alone, and
// the question over an empty calendar, over 5,000 events and over the one large file.
void askInstructions(benchmark::State& state) {
    QTemporaryDir empty;
    QTemporaryDir full;
    QTemporaryDir large;
    QDir(empty.path()).mkpath(u"calendars"_s);
    writeCalendar(full.path() + u"/calendars"_s);
    QDir(large.path()).mkpath(u"calendars/export"_s);
    writeFile(large.path() + u"/calendars/export/export.ics"_s, largeCalendar());
    const QStringList question{u"ask"_s, u"Was habe ich morgen vor?"_s};
    const QString app = QStringLiteral(VELMORA_APP);
    double start = 0;
    std::vector<std::pair<const char*, double>> asks;
    for (auto _ : state) {
        start = CallgrindCount::instructions(app, {u"--version"_s}, empty.path());
        asks = {{"an empty calendar", CallgrindCount::instructions(app, question, empty.path())},
                {"5,000 events", CallgrindCount::instructions(app, question, full.path())},
                {"one file of 50,000 events", CallgrindCount::instructions(app, question, large.path())}};
    }
    if (start <= 0) {
        state.SkipWithError("valgrind is missing or a command failed");
        return;
    }
    std::printf("instructions (callgrind): velmora --version %.1f M\n", start / 1e6);
    for (const auto& [what, ask] : asks)
        std::printf("  the question over %s: %.1f M, %+.1f M over the start alone, %.2f times its instructions\n", what,
                    ask / 1e6, (ask - start) / 1e6, ask / start);
}

QByteArray numbers(int first, int last) {
    QByteArrayList all;
    for (int n = first; n <= last; ++n)
        all.append(QByteArray::number(n));
    return all.join(',');
}

QByteArray hostileFile(const std::string& kind) {
    const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:x\r\n";
    const QByteArray tail = "END:VEVENT\r\nEND:VCALENDAR\r\n";
    if (kind == "longLine")
        return head + "DTSTART:20261226T100000Z\r\nDESCRIPTION:" + QByteArray(7 * 1024 * 1024, 'x') + "\r\n" + tail;
    if (kind == "nested")
        return "BEGIN:VCALENDAR\r\n" + [] {
            QByteArray nested;
            for (int i = 0; i < 300000; ++i)
                nested += "BEGIN:VEVENT\r\n";
            return nested;
        }();
    if (kind == "secondlyZone")
        return "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Fast\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
               "RRULE:FREQ=SECONDLY\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
               "BEGIN:VEVENT\r\nUID:x\r\nDTSTART;TZID=Fast:20261226T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    if (kind == "rdates" || kind == "exdates") {
        QByteArray dates;
        const QDateTime first(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
        for (int i = 0; i < 300000; ++i)
            dates += (kind == "rdates" ? "RDATE:" : "EXDATE:") +
                     first.addSecs(qint64(i) * 600).toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1() + "\r\n";
        return head + (kind == "rdates" ? "DTSTART:19991231T120000Z\r\n" : "DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=DAILY\r\n") +
               dates + tail;
    }
    if (kind == "everySecond")
        return head + "DTSTART:20200101T000000Z\r\nRRULE:FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=" +
               numbers(1, 31) + ";BYHOUR=" + numbers(0, 23) + ";BYMINUTE=" + numbers(0, 59) + ";BYSECOND=" +
               numbers(0, 59) + "\r\n" + tail;
    // A rule that never matches: there is no 30 February.
    return head + "DTSTART:20261101T100000Z\r\nRRULE:FREQ=" + QByteArray::fromStdString(kind) +
           ";BYMONTH=2;BYMONTHDAY=30\r\n" + tail;
}

// Each round writes the file afresh, untimed, and then takes what `measureMs` gives.
template <typename Measure>
std::vector<double> afterEachWrite(benchmark::State& state, const QString& path, const QByteArray& bytes,
                                   Measure measureMs) {
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        writeFile(path, bytes);
        state.ResumeTiming();
        samples.push_back(measureMs());
    }
    return samples;
}

// The first question after the file arrived (it is parsed again each time).
void hostileAgenda(benchmark::State& state, std::string kind) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(u"privat"_s);
    const QString path = root.path() + u"/privat/x.ics"_s;
    const QByteArray bytes = hostileFile(kind);
    const CalendarStore store(root.path(), berlin);
    BenchMedians::note(state, "hostile/" + kind, afterEachWrite(state, path, bytes, [&] { return agendaMs(store); }));
}

// Checking off a to-do whose file has a 7 MB line.
void completeLongTodo(benchmark::State& state) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(u"listen"_s);
    const QString path = root.path() + u"/listen/t.ics"_s;
    const QByteArray bytes = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:t\r\nDESCRIPTION:" +
                             QByteArray(7 * 1024 * 1024, 'x') + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    const CalendarStore store(root.path(), berlin);
    const auto completeMs = [&] {
        QElapsedTimer timer;
        timer.start();
        if (!store.complete({u"listen"_s, u"t"_s}, tomorrow))
            state.SkipWithError("not checked off");
        return double(timer.nsecsElapsed()) / 1e6;
    };
    BenchMedians::note(state, "completeLongTodo", afterEachWrite(state, path, bytes, completeMs));
}
}

BENCHMARK(agendaTomorrow)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(firstAgendaAfterStart)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(askCommand)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(askLargeFile)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(askInstructions)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, longLine, std::string("longLine"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, nested, std::string("nested"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, secondlyZone, std::string("secondlyZone"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, secondly, std::string("SECONDLY"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, minutely, std::string("MINUTELY"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, hourly, std::string("HOURLY"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, everySecond, std::string("everySecond"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, rdates, std::string("rdates"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileAgenda, exdates, std::string("exdates"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(completeLongTodo)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const int status = BenchMedians::runInPrivateHome(argc, argv, "median ms (goal < 100 ms for the agenda)", goalMs,
                                                      [](const std::string& name) {
                                                          return name == "agendaTomorrow" || name == "firstAgendaAfterStart";
                                                      });
    printOverStart("askCommand/emptyCalendar", "over an empty calendar");
    printOverStart("askCommand/emptyCalendarBigMemory", "over an empty calendar with a memory of 10,000 notes");
    printOverStart("askCommand/5000events", "over 5,000 events");
    printLargeFile();
    return status;
}
