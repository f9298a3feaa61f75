/*
 * Closes an answered turn: it can tidy the text and add sources, hangs the turn's log lines on the
 * message and ends its working mark, then archives the exchange and lets the memory learn from it.
 * Sources come first, so the archived answer is the one the user sees. A failed save appears as a
 * note on the message. The chat may vanish during the memory update or the save, so later writes
 * go through the turn's guarded helpers.
 */
#include "pipeline/TurnFinish.h"

#include "engine/Lang.h"
#include "memory/ContextStore.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnSelection.h"
#include "platform/text/Regex.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString pageReadPrefix = u"Seite gelesen: "_s;
constexpr qsizetype citedPages = 2;

QStringList pagesRead(const QStringList& lines) {
    QStringList pages;
    for (const QString& line : lines) {
        if (line.startsWith(pageReadPrefix))
            pages.append(line.mid(pageReadPrefix.size()));
    }
    return pages;
}

// What follows the first ": " of each page or article line.
QStringList sources(const QStringList& lines) {
    // Drops the first piece and joins the rest again, so a title with its own ": " survives:
    // "Seite gelesen: A: B" gives "A: B".
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(pageReadPrefix) || line.startsWith(u"Abgerufen: http"_s))
            found.append(line.split(u": "_s).mid(1).join(u": "_s));
    }
    return found;
}
}

TurnFinish::TurnFinish(Turn& turn) : m_turn(turn) {}

QCoro::Task<> TurnFinish::run(bool citeSources) {
    if (!m_turn.stillCurrent())
        co_return;
    if (citeSources)
        this->citeSources();
    const QStringList lines = turnLines();
    m_turn.changeWorking([&](ChatMessage& message) {
        message.tools = lines;
        message.working = false;
    });
    // Read back after the sources were added. It is also empty when the message is gone, which
    // ends the run below.
    const QString answer = m_turn.workingText();
    // An empty answer is neither kept nor learned from.
    if (answer.isEmpty())
        co_return;
    m_turn.chat().completeAnswer(m_turn.state().workingID);
    // Without learning but with the memory already loaded, the run still goes through the batch
    // below, which then carries just the archived exchange.
    const bool learns = m_turn.chat().autoUpdate() && !m_turn.state().skipUpdate;
    // A turn that neither learns nor finds the memory read (a command's) leaves it unread.
    if (!learns && !ContextStore::isSharedLoaded()) {
        if (!m_turn.archive(answer) && m_turn.stillCurrent())
            m_turn.changeWorking([](ChatMessage& message) { message.note = ContextStore::archiveError(); });
        co_return;
    }
    // The exchange and what is learned from it reach the file in one write.
    ContextStore::SaveBatch batch(ContextStore::shared());
    m_turn.archive(answer);
    if (learns)
        co_await updateMemory(lines);
    // Closed after updateMemory(), so that what was learned falls into the same write. Its result
    // decides about the error note; archive()'s own is not looked at above.
    auto saving = batch.closeInBackground();
    const bool saved = co_await saving;
    if (!saved && m_turn.stillCurrent())
        m_turn.changeWorking([](ChatMessage& message) { message.note = ContextStore::shared().lastError(); });
}

QString TurnFinish::withSources(const QString& answer, const QStringList& pagesRead) {
    static const Regex sourceTag(u"\\s*\\[(Quelle|Source|Källa)[^\\]]*\\]"_s);
    // The blanks before a tag go with it: "Regen morgen [Quelle: Wetterseite]." becomes "Regen
    // morgen."
    QString cleaned = sourceTag.replaceAll(answer, QString());
    // Tested after the tags are gone, so an address inside a tag does not count as named. With the
    // pages A, B and C the added line is "Quelle: A · B" in German.
    if (!pagesRead.isEmpty() && !cleaned.contains(u"http"_s)) {
        cleaned += u"\n\n"_s + Lang::t(u"Quelle"_s, u"Source"_s, u"Källa"_s) + u": "_s +
                   pagesRead.mid(0, citedPages).join(u" · "_s);
    }
    return cleaned;
}

// A page read without a search does not count; updateMemory() then passes no research.
bool TurnFinish::searchedIn(const QStringList& turnLines) {
    return std::any_of(turnLines.cbegin(), turnLines.cend(), [](const QString& line) {
        return line.startsWith(u"Websuche:"_s) || line.startsWith(u"Suche ("_s);
    });
}

QStringList TurnFinish::turnLines() const {
    return m_turn.log()->entriesSince(m_turn.state().logStart);
}

void TurnFinish::citeSources() {
    const QString answer = withSources(m_turn.workingText(), pagesRead(turnLines()));
    m_turn.changeWorking([&](ChatMessage& message) { message.text = answer; });
}

QCoro::Task<> TurnFinish::updateMemory(QStringList lines) {
    // Used up to the await and not after it, since the chat may be destroyed while the update
    // runs.
    ChatModel& chat = m_turn.chat();
    const QString answer = m_turn.workingText();
    const QString updating = Lang::t(u"Kontext wird aktualisiert …"_s, u"Updating context …"_s, u"Uppdaterar kontext …"_s);
    m_turn.changeWorking([&](ChatMessage& message) { message.note = updating; });
    const MemoryUpdateRequest request{
        .window = chat.writeTargetID(),
        .prompt = m_turn.state().text,
        .conversation = TurnSelection::userTexts(chat.messages()).join(u'\n'),
        .lang = chat.lang(),
        .research = searchedIn(lines) ? std::optional<QString>(answer) : std::nullopt,
        .sources = sources(lines),
    };
    // A copy, because the workers belong to the chat and the function must outlast it while it
    // runs.
    const TurnWorkers::MemoryUpdater update = m_turn.workers().updateMemory;
    const MemoryUpdateResult result = co_await update(request);
    m_turn.changeWorking([&](ChatMessage& message) {
        message.note = result.status;
        message.coreSuggestions = result.profileFacts;
    });
    // joinWindow() checks for itself whether the chat is still the same.
    if (result.createdWindow)
        m_turn.joinWindow(*result.createdWindow);
}
