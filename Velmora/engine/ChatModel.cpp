/*
 * Keeps the state of one chat, announces its changes and builds the language model sessions that
 * answer it. A session is built on first need from the settings, the date, the memory windows and
 * the summary, and then kept; reset(), open() and promoteToCore() drop it so that the next
 * makeSession() reads them afresh. stopTurn(), reset() and open() also advance the conversation
 * number, which streamAnswer() compares before it writes, so an abandoned answer cannot reach the
 * chat that follows. Coroutines that touch the model after waiting hold a QPointer to it, since it
 * may be destroyed meanwhile.
 */
#include "engine/ChatModel.h"

#include "documents/ImageMaker.h"
#include "engine/AppSettings.h"
#include "engine/ModelErrors.h"
#include "engine/NoteCount.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "pipeline/Turn.h"
#include "pipeline/TurnWorkers.h"
#include "platform/lm/ModelChoice.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {
// One name for one file, however its URL was written.
QString sourceOf(const QUrl& url) {
    // Anything but a local file has no path to resolve, so its URL text serves as the key.
    if (!url.isLocalFile())
        return url.toString();
    const QFileInfo file(url.toLocalFile());
    // Resolves symbolic links and ".." parts, so two routes to one file give the same key. The
    // result is empty for a file that does not exist, hence the fall back to the absolute path.
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

const QString todayIs = QStringLiteral(" Heute ist ");
const QString datesOnlyWhenAsked = QStringLiteral(
    ". Nenne Datum und Wochentage nur, wenn danach gefragt wird. Für morgen, gestern und "
    "Ähnliches nutze das Tool aktuellesDatum.");
// Starts with a space, like noOffers, wikiRule and webRule, because sessionInstructions() appends
// these pieces without a separator.
const QString questionsAboutTheUser = QStringLiteral(
    " Fragen über den Nutzer selbst (wer er ist, was du über ihn weißt) beantwortest du nur aus "
    "dem Kontext und dem Gespräch, ohne Tools. Steht dort nichts, sage das.");
const QString noOffers = QStringLiteral(
    " Biete nichts an, was du nicht sofort selbst tust, und kündige keine Suche an. Nenne keine "
    "Werkzeuge im Text. Erfinde keine Orte, Veranstaltungen oder Wetterwerte.");
const QString summaryHead = QStringLiteral("Bisheriger Gesprächsverlauf (Zusammenfassung): ");
const QString memoryAndCalculator = QStringLiteral(
    "Bei Fragen zu früheren Gesprächen nutze das Tool gedaechtnis. Rechne nie selbst, sondern "
    "nutze für jede Rechnung das Tool rechner und übernimm dessen Ergebnis. Rechne nur mit "
    "Zahlen, die in der Frage oder in einem Tool-Ergebnis stehen.");
const QString wikiRule = QStringLiteral(
    " Für Fakten, Personen und Begriffe nutze das Tool wikipediaSuche und stütze dich nur auf "
    "dessen Ergebnis. Steht eine gesuchte Zahl oder Angabe nicht im Tool-Ergebnis, sage "
    "ausdrücklich, dass du sie nicht gefunden hast. Erfinde niemals Zahlen.");
const QString webRule = QStringLiteral(
    " Für Aktuelles, Nachrichten, Preise, Öffnungszeiten und Dinge, die nicht in Wikipedia "
    "stehen, nutze das Tool websuche und nenne die Quelle. Stütze dich nur auf dessen Ergebnis.");
// Stands in for the user's own instructions in a file session: makeFileSession() adds only the
// memory windows' text to it, neither the date nor the conversation summary.
const QString fileInstructions = QStringLiteral(
    "Antworte kurz, freundlich und sachlich in der Sprache des Nutzers. Beantworte Fragen nur "
    "anhand der angehängten Datei und des Gesprächs. Nutze kein anderes Wissen und keine "
    "anderen Quellen. Steht etwas nicht in der Datei, sage das.");
const QString summarizerInstructions = QStringLiteral(
    "Du fasst Gespräche knapp zusammen. Behalte Namen, Zahlen, Entscheidungen und Ergebnisse. "
    "Erfinde nichts.");

// Limits for the two kinds of summary. The "opened" pair serves openedSummary(), which quotes
// messages without asking a model; the others serve summarizeConversation(). With 300 characters a
// message, 2500 characters of history hold about eight long messages.
constexpr qsizetype summaryLineChars = 300;
constexpr qsizetype openedSummaryMessages = 6;
constexpr qsizetype openedSummaryLineChars = 200;
constexpr qsizetype summaryHistoryChars = 2500;
constexpr qsizetype summaryChars = 700;
constexpr qsizetype fallbackLines = 4;

AppSettings& settings() {
    return AppSettings::shared();
}

// "Nutzer: " or "KI: " and the start of the text, as summaries quote a message.
QString speakerLine(bool isUser, const QString& text, qsizetype chars) {
    return (isUser ? QStringLiteral("Nutzer: ") : QStringLiteral("KI: ")) + Graphemes::prefix(text, chars);
}

// Every message built here gets a new id, so an id kept from before the chat was saved finds
// nothing in the list. Notes, files, tables and attachment labels are not restored and stay at
// their defaults.
QList<ChatMessage> messagesOf(const SavedChat& chat) {
    QList<ChatMessage> messages;
    for (const SavedMessage& saved : chat.messages) {
        ChatMessage message(saved.isUser, saved.text);
        message.date = saved.date;
        message.tools = saved.tools;
        message.photoIDs = saved.photoIDs;
        message.imageData = saved.imageData;
        messages.append(message);
    }
    return messages;
}

std::optional<QString> openedSummary(const SavedChat& chat) {
    // With 10 saved messages this is 4, so messages 4 to 9 are quoted. With 3 the difference would
    // be -3, which the lower bound turns into 0, and all three are quoted.
    const qsizetype first = std::max<qsizetype>(0, chat.messages.size() - openedSummaryMessages);
    QStringList lines;
    for (const SavedMessage& saved : chat.messages.mid(first))
        lines.append(speakerLine(saved.isUser, saved.text, openedSummaryLineChars));
    const QString summary = lines.join(QLatin1Char('\n'));
    // Each quoted line carries at least its speaker, so the text is empty only for a chat without
    // messages. Then there is no summary, and sessionInstructions() leaves out the heading too.
    return summary.isEmpty() ? std::nullopt : std::optional(summary);
}

// Finds a note with exactly this text in a window other than the core one, so that promoteToCore()
// can move it instead of adding a second copy. A note already in the core window does not count as
// a match.
std::optional<MemoryEntry> noteOutside(const ContextWindow& core, const QString& text) {
    for (const MemoryEntry& entry : ContextStore::shared().entries()) {
        if (entry.isNote() && entry.text == text && entry.windowID != core.id)
            return entry;
    }
    return std::nullopt;
}

QString promotionNote(const QStringList& adopted, bool failed) {
    QString note;
    if (!adopted.isEmpty())
        note = Lang::t(QStringLiteral("Ins Grundwissen übernommen: "), QStringLiteral("Added to core knowledge: "),
                       QStringLiteral("Tillagt i grundkunskap: "))
               + adopted.join(QLatin1Char(' '));
    if (failed)
        note += Lang::t(QStringLiteral(" Das Grundwissen ist voll \u2013 bitte im Tab Kontext aufräumen oder verdichten."),
                        QStringLiteral(" Core knowledge is full \u2013 please tidy up or condense it in the Context tab."),
                        QStringLiteral(" Grundkunskapen är full \u2013 städa eller komprimera den under fliken Kontext."));
    return note;
}

// PNG when the bytes decode as an image, else the bytes as they are.
// A transcript to continue elsewhere: a prompt left unanswered by a failed request is
// asked again by the retry, so it must not stay behind.
Transcript withoutOpenPrompt(Transcript transcript) {
    // Works on its own copy, taken by value: the transcript of the session it came from stays as
    // it was.
    if (transcript.endsWithPrompt())
        transcript.entries.removeLast();
    return transcript;
}

QString summaryLine(const ChatMessage& message) {
    return speakerLine(message.isUser(), message.text, summaryLineChars);
}
}

ChatModel::ChatModel(QObject* parent)
    : ChatModel(systemClock(), ChatTools::make, parent) {}

// The clock parameter has been moved from by the time the workers are made, so they take m_clock.
// That relies on m_clock being declared before m_workers in the class, because members are
// initialised in the order of their declaration.
ChatModel::ChatModel(Clock clock, ChatTools::Maker toolMaker, QObject* parent)
    : QObject(parent),
      m_clock(std::move(clock)),
      m_toolMaker(std::move(toolMaker)),
      m_workers(std::make_unique<TurnWorkers>(TurnWorkers::standard(WebServices::fromSettings(), m_clock))),
      m_lang(Lang::ui()) {
    forwardSettingsSignals();
    // A session keeps the model it was opened on; after a new model file the next turn
    // opens one on the new model.
    connect(&ModelChoice::shared(), &ModelChoice::modelChanged, this, [this] {
        // An answer still streaming holds its own reference to the old session, so dropping it
        // here does not destroy it under that answer.
        setSession(nullptr);
        setFileSession(nullptr);
    });
}

// Defined here because the header only declares TurnWorkers, and the unique_ptr needs the complete
// type to delete it.
ChatModel::~ChatModel() = default;

// The common path of the simple setters. The field is written before the signal goes out, so a
// slot that reads the getter sees the new value; an equal value ends without a signal, which also
// stops two bound properties from setting each other forever.
template <typename T>
void ChatModel::assign(T& field, const T& value, Signal changed) {
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

// The settings belong to all chats, so a change made anywhere must be announced by this model as
// well. The setters for them therefore emit nothing themselves.
void ChatModel::forwardSettingsSignals() {
    AppSettings& shared = settings();
    connect(&shared, &AppSettings::instructionsChanged, this, &ChatModel::instructionsChanged);
    connect(&shared, &AppSettings::useToolsChanged, this, &ChatModel::useToolsChanged);
    connect(&shared, &AppSettings::useWikiChanged, this, &ChatModel::useWikiChanged);
    connect(&shared, &AppSettings::useWebChanged, this, &ChatModel::useWebChanged);
    // While suppressed, autoUpdate() is false whatever the setting says, so a change of the
    // setting alters nothing a listener could read here.
    connect(&shared, &AppSettings::autoUpdateChanged, this, [this] {
        if (!m_suppressAutoUpdate)
            emit autoUpdateChanged();
    });
}

// The Turn lives in this coroutine's frame and refers to this model, so it lasts until run() has
// finished.
QCoro::Task<> ChatModel::send() {
    Turn turn(*this);
    co_await turn.run();
}

void ChatModel::setWorkers(const TurnWorkers& workers) {
    *m_workers = workers;
}

void ChatModel::setMessages(const QList<ChatMessage>& messages) {
    m_messages = messages;
    emit messagesChanged();
}

bool ChatModel::updateMessage(const QUuid& id, const std::function<void(ChatMessage&)>& change) {
    const qsizetype index = indexOfMessage(id);
    if (index < 0)
        return false;
    // Non-const access detaches the list first, so a copy of the conversation held elsewhere keeps
    // the old text. The index is valid only until the list changes, which is why callers keep ids
    // and come here for each write.
    change(m_messages[index]);
    emit messageUpdated(id);
    emit messagesChanged();
    return true;
}

qsizetype ChatModel::indexOfMessage(const QUuid& id) const {
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).id() == id)
            return i;
    }
    return -1;
}

void ChatModel::setInput(const QString& input) {
    assign(m_input, input, &ChatModel::inputChanged);
}

void ChatModel::setBusy(bool busy) {
    assign(m_isBusy, busy, &ChatModel::isBusyChanged);
}

void ChatModel::setError(const std::optional<QString>& error) {
    assign(m_error, error, &ChatModel::errorChanged);
}

void ChatModel::setLang(Lang lang) {
    assign(m_lang, lang, &ChatModel::langChanged);
}

void ChatModel::setChatID(const QUuid& id) {
    assign(m_chatID, id, &ChatModel::chatIDChanged);
}

void ChatModel::setPendingCreate(const std::optional<QString>& request) {
    assign(m_pendingCreate, request, &ChatModel::pendingCreateChanged);
}

void ChatModel::setImageRequest(const std::optional<ImageRequest>& request) {
    assign(m_imageRequest, request, &ChatModel::imageRequestChanged);
}

void ChatModel::setLastRoutedArt(const std::optional<Art>& art) {
    assign(m_lastRoutedArt, art, &ChatModel::lastRoutedArtChanged);
}

void ChatModel::setLastWeatherPrompt(const std::optional<QString>& prompt) {
    assign(m_lastWeatherPrompt, prompt, &ChatModel::lastWeatherPromptChanged);
}

void ChatModel::setLastTopic(const std::optional<Topic>& topic) {
    assign(m_lastTopic, topic, &ChatModel::lastTopicChanged);
}

void ChatModel::setSuppressAutoUpdate(bool suppress) {
    if (suppress == m_suppressAutoUpdate)
        return;
    m_suppressAutoUpdate = suppress;
    emit suppressAutoUpdateChanged();
    // autoUpdate() combines the setting with this switch. With the setting off it is false before
    // and after, so only with the setting on has its value really flipped.
    if (settings().autoUpdate())
        emit autoUpdateChanged();
}

void ChatModel::setContextStatus(const std::optional<QString>& status) {
    assign(m_contextStatus, status, &ChatModel::contextStatusChanged);
}

void ChatModel::setConversationSummary(const std::optional<QString>& summary) {
    assign(m_conversationSummary, summary, &ChatModel::conversationSummaryChanged);
}

void ChatModel::setContextIDs(const QSet<QUuid>& ids) {
    assign(m_contextIDs, ids, &ChatModel::contextIDsChanged);
}

void ChatModel::setWriteTargetID(const std::optional<QUuid>& id) {
    assign(m_writeTargetID, id, &ChatModel::writeTargetIDChanged);
}

void ChatModel::setPending(const QList<ChatAttachment>& attachments) {
    m_pending = attachments;
    emit pendingChanged();
}

void ChatModel::setLoadingAttachments(bool loading) {
    assign(m_loadingAttachments, loading, &ChatModel::loadingAttachmentsChanged);
}

QString ChatModel::instructions() const {
    return settings().instructions();
}

void ChatModel::setInstructions(const QString& instructions) {
    settings().setInstructions(instructions);
}

bool ChatModel::useTools() const {
    return settings().useTools();
}

void ChatModel::setUseTools(bool on) {
    settings().setUseTools(on);
}

bool ChatModel::useWiki() const {
    return settings().useWiki();
}

void ChatModel::setUseWiki(bool on) {
    settings().setUseWiki(on);
}

bool ChatModel::useWeb() const {
    return settings().useWeb();
}

void ChatModel::setUseWeb(bool on) {
    settings().setUseWeb(on);
}

bool ChatModel::autoUpdate() const {
    return settings().autoUpdate() && !m_suppressAutoUpdate;
}

void ChatModel::setAutoUpdate(bool on) {
    settings().setAutoUpdate(on);
}

void ChatModel::completeAnswer(const QUuid& id) {
    // Says nothing when the message has gone, for example because the chat was reset while its
    // answer was being finished.
    if (indexOfMessage(id) >= 0)
        emit answerCompleted(id);
}

void ChatModel::stopTurn() {
    // Without this check, a stop while idle would advance the conversation number and could remove
    // an old answer that has no text.
    if (!m_isBusy)
        return;
    // Advanced before the list is touched, so that a snapshot arriving from now on no longer
    // matches the number its stream started with.
    ++m_conversationNumber;
    if (!m_messages.isEmpty()) {
        const ChatMessage& last = m_messages.last();
        // Only an answer row at the very end can go. After "question, working answer" the question
        // remains; an answer that has begun streaming has text and is no longer working, so it
        // stays as far as it got.
        if (!last.isUser() && (last.working || last.text.isEmpty()))
            setMessages(m_messages.first(m_messages.size() - 1));
    }
    setBusy(false);
}

// Clears what the next session would be built from along with the session itself. The typed input,
// the pending attachments and the memory windows are left alone.
void ChatModel::reset() {
    ++m_conversationNumber;
    setSession(nullptr);
    setMessages({});
    setError(std::nullopt);
    setContextStatus(std::nullopt);
    setConversationSummary(std::nullopt);
    // The next session starts on the default model again, even if a refusal had moved this chat to
    // the permissive one.
    m_relaxed = false;
    setLastRoutedArt(std::nullopt);
    setLastTopic(std::nullopt);
    // saveChat() files the messages under this id, so a fresh one keeps the next conversation from
    // being saved under the id of the last.
    setChatID(QUuid::createUuid());
    setFileSession(nullptr);
    setFileMode(false);
    setFileAtts({});
    // Cleared at once, so the next turn's count of earlier lines starts from an empty log.
    m_log->clear();
}

void ChatModel::newChat() {
    setContextIDs({});
    setWriteTargetID(std::nullopt);
    reset();
}

void ChatModel::finishImage(const std::optional<QString>& imageFile) {
    if (!m_imageRequest)
        return;
    const ImageRequest request = *m_imageRequest;
    // Taken out before the work starts: a second call for the same request finds none and returns.
    // The copy above is needed because this clears the original.
    setImageRequest(std::nullopt);
    // The conversation may have been reset while the image was drawn. Then there is no answer to
    // fill and nothing to save.
    if (indexOfMessage(request.messageID) < 0)
        return;

    QFile file(imageFile.value_or(QString()));
    // No file name and a file that cannot be opened end the same way, with the short failure text
    // in the answer.
    if (imageFile && file.open(QIODevice::ReadOnly)) {
        const QByteArray image = ImageMaker::pngOrRaw(file.readAll());
        const QString caption = ImageMaker::madeLine(request.imageConcept);
        updateMessage(request.messageID, [&](ChatMessage& message) {
            message.imageData = {image};
            message.text = caption;
        });
    } else {
        const QString noImage = Lang::t(QStringLiteral("Kein Bild erstellt."), QStringLiteral("No image created."),
                                        QStringLiteral("Ingen bild skapades."));
        updateMessage(request.messageID, [&](ChatMessage& message) { message.text = noImage; });
    }
    saveChat();
}

// Brings the write target in line with the chosen windows first, then composes the status line. It
// reads m_contextIDs, so those must be set before the call, as open() does.
void ChatModel::announceContext() {
    ContextStore& store = ContextStore::shared();
    QList<ContextWindow> active;
    for (const ContextWindow& window : store.windows()) {
        if (m_contextIDs.contains(window.id))
            active.append(window);
    }
    // A target outside the chat's windows is dropped even if no window is left, hence before the
    // early return. The next step then picks the first active window in the store's order, while a
    // target that is still valid is kept.
    if (m_writeTargetID && !m_contextIDs.contains(*m_writeTargetID))
        setWriteTargetID(std::nullopt);
    if (!m_writeTargetID && !active.isEmpty())
        setWriteTargetID(active.first().id);
    if (active.isEmpty())
        return;

    QStringList pieces;
    for (const ContextWindow& window : active) {
        // One arg() call: a chain would read a "%2" in the window's name as a place holder.
        pieces.append(QStringLiteral("%1 (%2, %3/%4)")
                          .arg(window.name, NoteCount::text(store.notes(window).size()), QString::number(store.used(window)),
                               QString::number(window.capacity)));
    }
    QString status = Lang::t(QStringLiteral("Kontext geladen"), QStringLiteral("Context loaded"),
                             QStringLiteral("Kontext laddad"))
                     + QStringLiteral(": ") + pieces.join(QStringLiteral(", ")) + QStringLiteral(".");
    // The target is named only when notes are really taken automatically: autoUpdate() is also
    // false for a chat that suppresses them.
    if (autoUpdate() && m_writeTargetID) {
        for (const ContextWindow& window : store.windows()) {
            if (window.id != *m_writeTargetID)
                continue;
            status += QStringLiteral(" ")
                      + Lang::t(QStringLiteral("Neue Notizen gehen in"), QStringLiteral("New notes go into"),
                                QStringLiteral("Nya anteckningar hamnar i"))
                      + QStringLiteral(" »") + window.name + QStringLiteral("«.");
            break;
        }
    }
    setContextStatus(status);
}

void ChatModel::saveChat() {
    ChatHistory::shared().save(m_chatID, m_messages, m_contextIDs);
}

LoadProgress::Pages ChatModel::attachmentPages() const {
    return m_loadProgress ? m_loadProgress->pages() : LoadProgress::Pages{};
}

void ChatModel::cancelLoadingAttachments() {
    // The list holds weak pointers, so a load that has ended simply fails to lock and is passed
    // over. Cancelling only sets the request; addAttachments() notices it and leaves its loop.
    for (const std::weak_ptr<LoadProgress>& load : std::as_const(m_loads)) {
        if (const std::shared_ptr<LoadProgress> running = load.lock())
            running->cancel();
    }
}

// The URLs are taken by value because the coroutine outlives the caller's statement. Several calls
// may run at once, each with its own progress object, and files attached before a cancel or a
// failure stay pending.
QCoro::Task<> ChatModel::addAttachments(QList<QUrl> urls) {
    setLoadingAttachments(true);
    QPointer<ChatModel> self(this);
    const auto progress = std::make_shared<LoadProgress>();
    m_loadProgress = progress;
    // A load that has ended leaves an expired pointer behind; clearing those here keeps the list
    // from growing with every drop.
    m_loads.removeIf([](const std::weak_ptr<LoadProgress>& load) { return load.expired(); });
    m_loads.append(progress);
    QStringList refusals;
    QSet<QString> tried;
    for (const QUrl& url : urls) {
        const QString source = sourceOf(url);
        // "tried" catches a file listed twice in this call, even when its first attempt failed, so
        // one broken file is reported once. The second test catches files that an earlier call has
        // attached.
        if (tried.contains(source) || isPendingFrom(source))
            continue;
        tried.insert(source);
        try {
            auto loading = ChatAttachment::load(url, progress);
            const ChatAttachment attachment = co_await loading;
            if (!self)
                co_return;
            // A load may finish its last step after Cancel: the user asked for nothing more.
            if (progress->cancelled())
                break;
            // Another drop of the same file may have finished first.
            if (isPendingFrom(source))
                continue;
            // The source is recorded before pendingChanged goes out, so a slot that calls
            // holdsAttachmentFrom() already gets the right answer.
            m_pendingSources.insert(attachment.id, source);
            setPending(m_pending + QList<ChatAttachment>{attachment});
        } catch (const LoadCancelled&) {
            if (!self)
                co_return;
            break;
        } catch (const std::exception& failure) {
            if (!self)
                co_return;
            refusals.append(QString::fromUtf8(failure.what()));
            // The whole list is written each time, because setError() replaces the text: after two
            // failures the error shows both lines.
            setError(refusals.join(u'\n'));
        }
    }
    // A later call may have put its own progress here, and its page count must not be cleared by
    // an earlier load that ends first.
    if (m_loadProgress == progress)
        m_loadProgress.reset();
    setLoadingAttachments(false);
}

bool ChatModel::holdsAttachmentFrom(const QUrl& file) const {
    const QString source = sourceOf(file);
    return std::any_of(m_pending.cbegin(), m_pending.cend(),
                       [&](const ChatAttachment& attachment) { return m_pendingSources.value(attachment.id) == source; });
}

// Drops the sources of attachments that are no longer pending before it searches. setPending()
// does not touch that table, so without this step a file once sent or removed could not be
// attached again.
bool ChatModel::isPendingFrom(const QString& source) {
    QSet<QUuid> waiting;
    for (const ChatAttachment& attachment : std::as_const(m_pending))
        waiting.insert(attachment.id);
    m_pendingSources.removeIf([&](QHash<QUuid, QString>::iterator entry) { return !waiting.contains(entry.key()); });
    return std::any_of(m_pendingSources.cbegin(), m_pendingSources.cend(),
                       [&](const QString& pendingSource) { return pendingSource == source; });
}

void ChatModel::open(const SavedChat& chat) {
    QSet<QUuid> existing;
    // A saved chat may name windows that have since been deleted; only ids the store still knows
    // are taken over.
    for (const ContextWindow& window : ContextStore::shared().windows()) {
        if (chat.contextIDs.contains(window.id))
            existing.insert(window.id);
    }
    setContextIDs(existing);
    ++m_conversationNumber;
    // The old sessions carry the previous chat's transcript. With none left, the next
    // makeSession() writes instructions that include the summary set at the end of this method.
    setSession(nullptr);
    setFileSession(nullptr);
    setFileMode(false);
    setFileAtts({});
    setLastRoutedArt(std::nullopt);
    setError(std::nullopt);
    setChatID(chat.id);
    setMessages(messagesOf(chat));
    announceContext();
    setConversationSummary(openedSummary(chat));
}

QCoro::Task<> ChatModel::promoteToCore(QStringList texts, QUuid messageID) {
    ContextStore& store = ContextStore::shared();
    // Copied out of the store before any waiting, so the loop does not depend on the store's list
    // staying unchanged. Without a core window the suggestions remain under the answer.
    const std::optional<ContextWindow> core = store.coreWindow();
    if (!core)
        co_return;
    QPointer<ChatModel> self(this);
    QStringList adopted;
    bool failed = false;
    QString notSaved;
    // The loop uses only local values and the shared store, never a member of this model. Notes
    // are therefore still adopted when the chat is closed midway; the check for that comes after
    // the loop, before the message is written.
    for (const QString& text : texts) {
        const std::optional<MemoryEntry> elsewhere = noteOutside(*core, text);
        ContextStore::NoteOutcome outcome = ContextStore::NoteOutcome::refused;
        if (elsewhere) {
            auto moving = store.move(*elsewhere, *core);
            outcome = co_await moving;
        } else {
            outcome = co_await store.addNote(text, *core, false);
        }
        // Each text counts on its own: one that does not fit does not keep the following ones from
        // being tried. Of several storage errors the last one is shown.
        if (outcome == ContextStore::NoteOutcome::saved)
            adopted.append(text);
        else if (outcome == ContextStore::NoteOutcome::notSaved)
            notSaved = store.lastError();
        else
            failed = true;
    }
    if (!self)
        co_return;
    updateMessage(messageID, [&](ChatMessage& message) {
        message.coreSuggestions.clear();
        const QString note = promotionNote(adopted, failed);
        // The note is empty when nothing was adopted or refused; trimming then removes the space
        // ahead of the error.
        message.note = notSaved.isEmpty() ? note : (note + u' ' + notSaved).trimmed();
    });
    // The core text is part of a session's instructions, which are fixed when it is made. A new
    // session is needed for the adopted notes to count in the next turn.
    setSession(nullptr);
}


std::shared_ptr<LanguageModelSession> ChatModel::makeSession() {
    if (m_session)
        return m_session;
    // The same list decides which tools are built and which rules the instructions contain, so a
    // switch for Wikipedia or the web affects both together.
    const QList<ChatTool> kinds = ChatTools::mainSession(settings().useWiki(), settings().useWeb());
    m_currentTools = settings().useTools() ? ChatTools::build(kinds, m_toolMaker, m_log) : ToolList{};
    setSession(std::make_shared<LanguageModelSession>(sessionModel(), m_currentTools, sessionInstructions(kinds)));
    return m_session;
}

// With tool use off the instructions still name the tools; only the Wikipedia and web
// search switches change them.
QString ChatModel::sessionInstructions(const QList<ChatTool>& kinds) const {
    // The order is the user's instructions, date, fixed rules, memory windows, summary, then tool
    // rules. The summary comes in only here, so one set while a session exists takes effect with
    // the next session.
    QString text = settings().instructions() + dateSentence() + questionsAboutTheUser + noOffers
                   + QStringLiteral(" ") + ContextStore::shared().contextText(m_contextIDs);
    if (m_conversationSummary)
        text += summaryHead + *m_conversationSummary + QStringLiteral(" ");
    text += memoryAndCalculator;
    if (kinds.contains(ChatTool::wiki))
        text += wikiRule;
    if (kinds.contains(ChatTool::web))
        text += webRule;
    return text;
}

QString ChatModel::dateSentence() const {
    const QDateTime now = m_clock();
    // Always German, whatever the interface language, because it is placed inside a German
    // sentence; datesOnlyWhenAsked begins with the full stop that ends it. The day is that of the
    // clock's own time zone.
    const QString today = DateFormatter::withSkeleton(now, QStringLiteral("yMMMMEEEEd"),
                                                      QLocale(QStringLiteral("de_DE")), now.timeZone());
    return todayIs + today + datesOnlyWhenAsked;
}

SystemLanguageModel ChatModel::sessionModel() const {
    return m_relaxed ? relaxedModel() : SystemLanguageModel::defaultModel();
}

std::shared_ptr<LanguageModelSession> ChatModel::makeFileSession() {
    if (m_fileSession)
        return m_fileSession;
    const QString instructions =
        fileInstructions + QStringLiteral(" ") + ContextStore::shared().contextText(m_contextIDs);
    setFileSession(std::make_shared<LanguageModelSession>(sessionModel(), fileTools(), instructions));
    return m_fileSession;
}

// One attachment with a table is enough for the table tool; a file session without any gets no
// tools. It reads m_fileAtts, so setFileAtts() has to come before the file session is made.
ToolList ChatModel::fileTools() const {
    for (const ChatAttachment& attachment : m_fileAtts) {
        if (attachment.table)
            return ChatTools::build({ChatTool::table}, m_toolMaker, m_log);
    }
    return {};
}

void ChatModel::attachImages(const QList<QByteArray>& images, const QStringList& names) {
    // makeFileSession() ensures there is a session to continue, so this also works before the
    // first file question. The pictures go in as a further prompt entry, and a new session takes
    // over the extended transcript.
    Transcript transcript = makeFileSession()->transcript();
    TranscriptEntry shown = TranscriptEntry::prompt(QStringLiteral("Angehängte Bilder: ") + names.join(QStringLiteral(", ")));
    shown.images = images;
    transcript.entries.append(shown);
    setFileSession(std::make_shared<LanguageModelSession>(sessionModel(), fileTools(), transcript));
}

QCoro::Task<> ChatModel::streamAnswer(QString prompt, QUuid messageID, bool file) {
    // Held locally for the whole stream: reset() or open() may drop the member meanwhile, and the
    // session must outlive its own answer.
    const std::shared_ptr<LanguageModelSession> session = file ? makeFileSession() : makeSession();
    const quint64 conversation = m_conversationNumber;
    QPointer<ChatModel> self(this);
    // A named handler: GCC 12 mishandles a temporary std::function inside co_await.
    SnapshotHandler showSnapshot = [=](const QString& snapshot) {
        // A reset or another chat opened meanwhile: the rest of this answer goes nowhere.
        if (!self || self->m_conversationNumber != conversation)
            return;
        // Each snapshot replaces the text instead of adding to it. The first one also ends the
        // working state, and from then on stopTurn() keeps the row.
        self->updateMessage(messageID, [&](ChatMessage& message) {
            message.working = false;
            message.text = snapshot;
        });
    };
    co_await session->streamResponse(prompt, GenerationOptions{}, std::move(showSnapshot));
}

QCoro::Task<QString> ChatModel::summarizeConversation(qsizetype excluding) {
    QStringList lines;
    // With excluding = 5 and enough messages, the loop takes messages 0 to 3 and leaves out
    // message 4, the one just ahead. With 0 or 1 it takes none, and the list's size caps larger
    // values.
    for (qsizetype i = 0; i < std::min(excluding - 1, m_messages.size()); ++i)
        lines.append(summaryLine(m_messages.at(i)));
    // Cut from the front, so the newest part of the conversation survives.
    const QString history = Graphemes::suffix(lines.join(QLatin1Char('\n')), summaryHistoryChars);
    QString prompt;
    // Carries the previous summary forward, so what it says about messages no longer in the list
    // is not lost.
    if (m_conversationSummary)
        prompt = QStringLiteral("Frühere Zusammenfassung: ") + *m_conversationSummary + QStringLiteral("\n");
    prompt += QStringLiteral("Fasse den bisherigen Gesprächsverlauf in höchstens 5 kurzen Sätzen zusammen:\n") + history;

    QString summary;
    try {
        LanguageModelSession session(relaxedModel(), {}, summarizerInstructions);
        summary = co_await session.respond(prompt);
    } catch (...) {
        summary = lines.mid(std::max<qsizetype>(0, lines.size() - fallbackLines)).join(QLatin1Char(' '));
    }
    // Applies to the fallback as well: four lines of up to 300 characters of text each can exceed
    // the 700 allowed.
    co_return Graphemes::prefix(summary, summaryChars);
}

void ChatModel::switchToRelaxedModel() {
    // Set first and kept, so a session that does not exist yet is made on the permissive model
    // later by way of sessionModel(). Existing ones are replaced at once, with their tools and
    // transcript carried over.
    m_relaxed = true;
    if (m_session) {
        setSession(std::make_shared<LanguageModelSession>(relaxedModel(), m_currentTools,
                                                          withoutOpenPrompt(m_session->transcript())));
    }
    if (m_fileSession) {
        setFileSession(std::make_shared<LanguageModelSession>(relaxedModel(), m_fileSession->tools(),
                                                              withoutOpenPrompt(m_fileSession->transcript())));
    }
}

// The chat's sessions keep their cache longest, so a turn after side jobs decodes only what is new.
void ChatModel::setSession(std::shared_ptr<LanguageModelSession> session) {
    if (session)
        session->setCachePriority(CachePriority::conversation);
    m_session = std::move(session);
}

void ChatModel::setFileSession(std::shared_ptr<LanguageModelSession> session) {
    if (session)
        session->setCachePriority(CachePriority::conversation);
    m_fileSession = std::move(session);
}

void ChatModel::setFileMode(bool on) {
    m_fileMode = on;
}

void ChatModel::setFileAtts(const QList<ChatAttachment>& attachments) {
    m_fileAtts = attachments;
}

SystemLanguageModel ChatModel::relaxedModel() {
    return SystemLanguageModel(SystemLanguageModel::UseCase::general,
                               SystemLanguageModel::Guardrails::permissiveContentTransformations);
}

bool ChatModel::isGuardrail(const std::exception& error) {
    return ModelErrors::isGuardrail(error);
}

bool ChatModel::isContextOverflow(const std::exception& error) {
    return ModelErrors::isContextOverflow(error);
}
