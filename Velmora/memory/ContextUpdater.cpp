/*
 * Turns chat messages into short notes kept in context windows, and condenses those notes when a
 * window runs full. Learning from a turn goes in a fixed order: separate the user's own words from
 * passed-on text, ask the language model for facts, filter them, drop known ones, store the rest,
 * condense what did not fit, and report a status line. A remember command stores one note by a
 * shorter path. Rewritten and condensed notes are compared with their source by names and numbers
 * first. All state sits in the shared ContextStore, which can change while a coroutine waits for
 * the model, so several steps look the window up again by id.
 */
#include "memory/ContextUpdater.h"
#include "memory/KnownNoteKeys.h"

#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "memory/CondensingCheck.h"
#include "memory/ContextStore.h"
#include "memory/PastedLetter.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/Spaces.h"
#include "platform/text/TextFold.h"

#include <QSet>
#include <algorithm>
#include <QUrl>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

// Words a model line may use without support in the source, because fact lines are phrased about
// "the user" in the third person. Entries are lower case, since namesOccur lowers a word before
// looking it up.
const QSet<QString> groundingStopWords{
    u"der"_s, u"die"_s, u"das"_s, u"des"_s, u"dem"_s, u"den"_s, u"nutzer"_s, u"nutzers"_s, u"ein"_s, u"eine"_s,
    u"einen"_s, u"the"_s, u"user"_s, u"users"_s, u"s"_s, u"a"_s, u"an"_s, u"användaren"_s, u"användarens"_s,
    u"en"_s, u"ett"_s};

// Words of a source that may vanish in a rewrite. They matter because keepsKeyTerms treats a
// capitalised first word as a name: in "Meine Katze heißt Mia" the word "Meine" is skipped, while
// "Katze" and "Mia" must survive.
const QSet<QString> keyTermStopWords{
    u"mein"_s, u"meine"_s, u"meinen"_s, u"meinem"_s, u"meiner"_s, u"ich"_s, u"wir"_s, u"unser"_s, u"unsere"_s,
    u"der"_s, u"die"_s, u"das"_s, u"am"_s, u"im"_s, u"um"_s, u"bitte"_s, u"dass"_s, u"und"_s, u"my"_s, u"i"_s,
    u"we"_s, u"our"_s, u"the"_s, u"that"_s, u"and"_s, u"please"_s, u"on"_s, u"in"_s, u"min"_s, u"mitt"_s,
    u"mina"_s, u"jag"_s, u"vi"_s, u"vår"_s, u"våra"_s, u"att"_s, u"och"_s, u"den"_s, u"det"_s, u"på"_s};

// Compared with the start of the lower-case message. The trailing space keeps "was " from matching
// "Wasser"; "welche" and "wieviel" have none, so "welcher" and "welches" match too.
const QStringList questionOpenings{
    u"wie "_s, u"wer "_s, u"was "_s, u"wo "_s, u"wann "_s, u"warum "_s, u"wieso "_s, u"weshalb "_s,
    u"welche"_s, u"wieviel"_s, u"kannst "_s, u"könntest "_s, u"weißt "_s, u"weisst "_s, u"hast "_s,
    u"gibt es "_s, u"ist "_s, u"sind "_s, u"what "_s, u"who "_s, u"where "_s, u"when "_s, u"why "_s,
    u"how "_s, u"which "_s, u"can you "_s, u"could you "_s, u"do you "_s, u"is there "_s, u"are there "_s,
    u"is "_s, u"are "_s, u"does "_s, u"vad "_s, u"vem "_s, u"var "_s, u"när "_s, u"varför "_s, u"hur "_s,
    u"vilken "_s, u"vilket "_s, u"vilka "_s, u"kan du "_s, u"vet du "_s, u"finns det "_s, u"är "_s};

// Looked for anywhere in the message, unlike importanceOpenings, which count only at its start.
const QStringList permanenceKeywords{u"dauerhaft"_s,   u"für immer"_s, u"fürs grundwissen"_s,
                                     u"ins grundwissen"_s, u"permanently"_s, u"forever"_s,
                                     u"for good"_s,    u"för alltid"_s, u"permanent"_s};

const QStringList importanceOpenings{u"das ist wichtig"_s,   u"wichtig:"_s,       u"wichtig "_s,
                                     u"this is important"_s, u"important:"_s,     u"important "_s,
                                     u"det är viktigt"_s,    u"viktigt:"_s,       u"viktigt "_s};

// A fact line must contain one of these to be kept by userFacts. takesFromPassedOn ignores them,
// since they come from the phrasing and not from a message.
const QStringList userWords{u"nutzer"_s, u"user"_s, u"användare"_s};

// Words that say nothing of whose a fact is: a fact line may take them from a forwarded text
// that happens to hold them too.
const QSet<QString> linkingWords{
    u"ist"_s, u"sind"_s, u"bin"_s, u"war"_s, u"hat"_s, u"habe"_s, u"haben"_s, u"wird"_s, u"und"_s, u"nach"_s,
    u"mit"_s, u"von"_s, u"für"_s, u"bei"_s, u"aus"_s, u"auf"_s, u"seit"_s, u"sein"_s, u"seine"_s, u"einen"_s,
    u"einem"_s, u"einer"_s, u"the"_s, u"and"_s, u"has"_s, u"have"_s, u"was"_s, u"are"_s, u"with"_s, u"from"_s,
    u"for"_s, u"his"_s, u"her"_s, u"har"_s, u"och"_s, u"med"_s, u"från"_s, u"för"_s, u"till"_s, u"som"_s,
    u"sin"_s, u"sitt"_s, u"sina"_s};

// Read from left to right: an optional "bitte", the command, an optional "please", a permanence
// phrase, a mention of the context, a separator, "that", and then the group "rest". "Merk dir
// bitte dauerhaft: dass ich Tee mag" gives "ich Tee mag". The possessive quantifiers after the
// command do not give spaces back, which keeps long runs of blanks from causing repeated
// backtracking.
const QString rememberPattern = uR"(^\s*(bitte\s+)?(merk(e)?\s+(dir|es\s+dir)|notier(e)?|speicher(e)?|schreib(e)?\s+(dir\s+)?auf|vergiss\s+nicht|(das\s+ist\s+)?wichtig|remember|note|save|don'?t\s+forget|(this\s+is\s+)?important|kom\s+ihåg|notera|spara|glöm\s+inte|(det\s+är\s+)?viktigt)\b(\s+(bitte|please))?(\s+(dauerhaft|für\s+immer|fürs\s+grundwissen|ins\s+grundwissen|permanently|forever|for\s+good|för\s+alltid|permanent))?(\s+(im|in\s+den|in\s+meinem)\s+kontext)?\s*+(?:[,:\-–]\s*+)?((dass|that|att)\s++)?(?<rest>.+?)(?<=\S)\s*$)"_s;
// The lookbehind lets a match begin only at the first blank of a run, so a long run is not tried
// again from each of its blanks. At least one blank is required, so a text that consists of
// "dauerhaft" alone stays.
const QString trailingPermanence = uR"((?i)(?<!\s)\s+((ins|fürs|in das)\s+grundwissen|dauerhaft|für\s+immer)$)"_s;

// Shared by condenseAutoNotes and compress. The model is asked to keep names and numbers here, but
// both callers still test the answer with keepsFacts.
const QString condenseInstructions =
    u"Du kürzt Notizen, ohne Fakten zu verlieren oder zu erfinden. Alle Namen und Zahlen bleiben erhalten."_s;

// Measured in tokens, the unit that roomForAutomaticNotes subtracts from a window's capacity.
constexpr int newWindowCapacity = 1000;
// Provisional name: a window is created before its first note is stored, and renamed by
// reportNewWindow or storeRemembered once there is something to name it after.
const QString newWindowName = u"Neuer Kontext"_s;

// Line feed, the other line and paragraph separators, and the carriage return.
bool isNewline(QChar c) {
    // A carriage return followed by a line feed counts as two breaks. The empty piece between them
    // does no harm, as lines() drops empty pieces.
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isAlphanumeric(char32_t c) {
    return MessageText::isLetter(c) || QChar::isNumber(c);
}

bool isLetterOrNumber(char32_t c) {
    return QChar::isLetter(c) || QChar::isNumber(c);
}

bool isNotNumber(char32_t c) {
    return !QChar::isNumber(c);
}

// Holds only when every code point is a number: "2024" is a number word, "3pm" is not.
bool isNumberWord(const QString& word) {
    return !MessageText::anyCodePoint(word, isNotNumber);
}

// The word must not be empty, as front() is read unchecked. Letters outside the basic plane take
// two code units, so the pair is joined before its case is tested.
bool startsUpperCase(const QString& word) {
    const char32_t first = word.front().isHighSurrogate() && word.size() > 1
                               ? QChar::surrogateToUcs4(word[0], word[1])
                               : char32_t(word.front().unicode());
    return QChar::isUpper(first);
}

// Whether every name and number among `words` occurs in `haystack` (lower case).
// `firstIsName` says whether a capitalised first word counts as a name.
bool namesOccur(const QStringList& words, const QSet<QString>& stopWords, bool firstIsName, const QString& haystack) {
    // The haystack is searched for the text, not for whole words, so "Berlin" is also found in
    // "berlins". German nouns are capitalised and are therefore tested like names.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString lowered = TextFold::lower(words[i]);
        // A skipped word still takes up its position. In "Der Nutzer wohnt in Köln" the first two
        // words are skipped, "wohnt" and "in" are lower case, and only "köln" has to occur in the
        // haystack.
        if (stopWords.contains(lowered))
            continue;
        const bool tested = isNumberWord(words[i]) || (startsUpperCase(words[i]) && (firstIsName || i > 0));
        if (tested && !haystack.contains(lowered))
            return false;
    }
    return true;
}

SystemLanguageModel permissiveModel() {
    return SystemLanguageModel(SystemLanguageModel::UseCase::general,
                               SystemLanguageModel::Guardrails::permissiveContentTransformations);
}

// A model answer, or the description of the failure that replaced it.
struct Reply {
    // Empty only when the session threw; an empty answer from the model still counts as an answer.
    // Callers test this field before they read the failure text.
    std::optional<QString> text;
    QString failure;
};

// The arguments are taken by value because the coroutine outlives the call expression, where
// references to temporary strings could dangle. Exceptions derived from std::exception become a
// Reply, so callers handle a model failure as a value. Greedy sampling takes the likeliest token
// at each step instead of a random choice.
QCoro::Task<Reply> ask(QString instructions, QString prompt) {
    try {
        LanguageModelSession session(permissiveModel(), {}, instructions);
        auto answering = session.respond(prompt, GenerationOptions::greedySampling());
        const QString text = co_await answering;
        co_return Reply{text, {}};
    } catch (const std::exception& error) {
        co_return Reply{std::nullopt, QString::fromUtf8(error.what())};
    }
}

// Returns a copy, which does not follow later renames or deletion. Calling this again after a
// co_await shows whether the window still exists and what it is called now.
std::optional<ContextWindow> windowWithID(const std::optional<QUuid>& id) {
    if (!id)
        return std::nullopt;
    for (const ContextWindow& window : ContextStore::shared().windows()) {
        if (window.id == *id)
            return window;
    }
    return std::nullopt;
}

// The leading space belongs to the result, so it can follow a label directly, as in "Kontext
// »Reise«".
QString quoted(const QString& name) {
    return u" »"_s + name + u"«"_s;
}

QStringList lowered(const QStringList& texts) {
    QStringList result;
    for (const QString& text : texts)
        result.append(TextFold::lower(text));
    return result;
}

// A note counts as automatic only when its flag is true; one without the flag is left out when
// automaticOnly is set.
QStringList noteTexts(const QList<MemoryEntry>& notes, bool automaticOnly) {
    QStringList texts;
    for (const MemoryEntry& note : notes) {
        if (!automaticOnly || note.automatic == true)
            texts.append(note.text);
    }
    return texts;
}

// Fresh facts that look like profile facts and are not yet core knowledge.
QStringList newProfileFacts(const QStringList& added) {
    const ContextStore& store = ContextStore::shared();
    const auto core = store.coreWindow();
    const QStringList known = core ? lowered(noteTexts(store.notes(*core), false)) : QStringList();
    QStringList facts;
    for (const QString& fact : added) {
        if (ContextStore::isProfileFact(fact) && !known.contains(TextFold::lower(fact)))
            facts.append(fact);
    }
    return facts;
}

// Learning after an answer

QString contextLabel() {
    return Lang::t(u"Kontext"_s, u"Context"_s, u"Kontext"_s);
}

// Reports a failure of the model, not of the file, so the save flag is not set.
ContextUpdater::Result failed(const QString& description) {
    const QString label = Lang::t(u"Kontext: Aktualisierung fehlgeschlagen"_s, u"Context: update failed"_s,
                                  u"Kontext: uppdateringen misslyckades"_s);
    return {label + u" ("_s + description + u")."_s, std::nullopt, {}};
}

ContextUpdater::Result reported(const QString& status) {
    return {status, std::nullopt, {}};
}

// What the user said themselves, and what they passed on: a pasted letter, a quote, a
// forwarded mail, what someone else said.
struct Said {
    QString own;
    // Empty when nothing was passed on; takesFromPassedOn then accepts a line at once.
    QString passedOn;
};

// "Kurz zu mir: …", also with what it is for ("Kurz zu mir, damit du mich besser kennst: …"),
// and a heading about the user ("Ein paar Infos über mich:", "Hier ein paar Infos zu mir:",
// "Meine Daten:", "Some facts about me:", "Lite fakta om mig:"), after a greeting or not, opens
// what the user says about themselves, not a text handed over; "Anna sagte zu mir:" hands over.
const QString aboutMeOpening =
    uR"(^\s*(?:[^\n:.!?]{1,40}[!.]\s+)?)"
    uR"((?:(?i:kurz\s+zu\s+mir|ein\s+paar\s+worte\s+zu\s+mir|zu\s+mir|zu\s+meiner\s+person|)"
    uR"([^\n:.!?,]{0,40}?\b(?:über\s+mich|about\s+(?:me|myself)|om\s+(?:mig|mej)(?:\s+själv)?)(?:\s+wissen|\s+know)?|)"
    uR"((?:mein|meine|my|mina|mitt|min)\s+\p{L}+)|)"
    uR"([^\n:.!?,]{0,40}?\b\p{Lu}\p{L}*\s+(?i:zu\s+mir)))"
    uR"((?:\s*+,?\s*+(?i:damit|sodass|so\s+dass|so\s+that|so|så\s+att|så)\s[^:\n]{1,60})?\s*+[:\-–]\s*)"_s;

Said saidIn(const QString& message) {
    static const Regex aboutMe(aboutMeOpening);
    const std::optional<RegexMatch> opening = aboutMe.firstMatch(message);
    // The heading is taken off before the separation and put back in front of the user's own
    // words, so that its colon cannot make the rest look handed over. "Kurz zu mir: Ich wohne in
    // Köln" leaves "Ich wohne in Köln" as the body. The pattern is anchored at the start, so the
    // length of the match is also where the body begins.
    const QString body = opening ? message.mid(opening->length) : message;
    const QString lead = opening ? opening->text() : QString();
    const PastedLetter::Parts parts = PastedLetter::separate(body, u"…"_s);
    QStringList passedOn;
    // Two readings of the same body are joined: passages that RequestReading finds to be passed
    // on, and a pasted letter. Blank results are dropped so that an empty passedOn reliably means
    // there was none.
    for (const QString& text : {RequestReading::passedOnText(body), parts.letter}) {
        if (!TextFold::trimmedWhitespace(text).isEmpty())
            passedOn.append(text);
    }
    return {lead + parts.own, passedOn.join(u'\n')};
}

QStringList lowerWords(const QString& text) {
    return MessageText::wordsOf(TextFold::lower(text), isAlphanumeric);
}

// Two forms of one word ("love", "loves"; "wohne", "wohnt"): one starts with the other's stem.
bool sameStem(const QString& a, const QString& b) {
    // The stem leaves off the last two characters but keeps at least three: "loves" and "love"
    // both give "lov", "arbeitet" gives "arbeit". A word shorter than three characters is its own
    // stem.
    const auto stem = [](const QString& word) { return word.left(qMax<qsizetype>(3, word.size() - 2)); };
    return b.startsWith(stem(a)) || a.startsWith(stem(b));
}

bool hasForm(const QStringList& words, const QString& word) {
    return std::any_of(words.cbegin(), words.cend(), [&](const QString& other) { return sameStem(word, other); });
}

// A line that takes a word from the passed-on text the user's own words lack speaks of
// someone else ("I love tea" quoted becomes "The user loves tea").
bool takesFromPassedOn(const QString& line, const Said& said) {
    if (said.passedOn.isEmpty())
        return false;
    const QStringList own = lowerWords(said.own);
    const QStringList passedOn = lowerWords(said.passedOn);
    for (const QString& word : lowerWords(line)) {
        // Short words, stop words, words for the user and linking words occur in nearly any text,
        // so finding them in the passed-on part proves nothing.
        if (word.size() < 3 || groundingStopWords.contains(word) || userWords.contains(word) || linkingWords.contains(word))
            continue;
        if (hasForm(passedOn, word) && !hasForm(own, word))
            return true;
    }
    return false;
}

QStringList userFacts(const QString& answer, const Said& said) {
    QStringList facts;
    for (const QString& line : ContextUpdater::lines(answer)) {
        // A line has to pass three tests: it speaks of the user, its names and numbers occur in
        // the user's own words, and it borrows no word found only in the passed-on text. An answer
        // of "KEINE" yields no lines and so no facts.
        if (MessageText::containsAny(TextFold::lower(line), userWords) && ContextUpdater::isGrounded(line, said.own)
            && !takesFromPassedOn(line, said))
            facts.append(line);
    }
    return facts;
}

// Strict parsing rejects malformed addresses, and those without a host are passed over. With no
// usable source the result is empty, and update then adds no source to the note.
QString firstHost(const QStringList& sources) {
    for (const QString& source : sources) {
        const QUrl address(source, QUrl::StrictMode);
        if (address.isValid() && !address.host().isEmpty())
            return address.host();
    }
    return {};
}

QString researchPrompt(const QString& prompt, const QString& research, Lang lang) {
    // Both texts are cut by grapheme, which bounds the prompt without splitting a character made
    // of several code points.
    return u"Frage: "_s + Graphemes::prefix(prompt, 300) + u"\nAntwort: "_s + Graphemes::prefix(research, 500)
           + u"\nSchreibe einen Satz auf "_s + lang.name() + u" in der Form: Recherche zu <Thema>: <Ergebnis>."_s;
}

// Stands in for a title when suggestName returns none.
QString datedName() {
    const QString today = DateFormatter::withSkeleton(QDateTime::currentDateTime(), u"yMMMd"_s, QLocale::system());
    return u"Gespräch "_s + today;
}

// Keeps the facts the target window does not have yet, in their order. One KnownNoteKeys object
// serves all windows, as the window's id is passed along with each fact.
QStringList freshFacts(const QStringList& facts, const ContextWindow& target) {
    // Lives as long as the shared store it reads.
    static KnownNoteKeys known;
    const ContextStore& store = ContextStore::shared();
    const QList<MemoryEntry> entries = store.entries();
    QStringList fresh;
    for (const QString& fact : facts) {
        if (!known.contains(entries, store.entryEdits(), target.id, fact))
            fresh.append(fact);
    }
    return fresh;
}

// Filled by storeFacts; update then sets the condensed flag, and the reports choose their wording
// from the combination.
struct Stored {
    QStringList added;
    QStringList overflow;
    // When false, the other fields describe an interrupted run, and update returns the store's
    // error instead of a report.
    bool saved = true;
    // The overflow is in the condensed notes; otherwise the window keeps it beyond its budget.
    bool condensed = false;
};

// Offers the facts in order until the window refuses one; that one and all later ones
// are left over for condensing. Stops at a note the file did not take.
QCoro::Task<Stored> storeFacts(QStringList facts, ContextWindow target) {
    Stored stored;
    for (const QString& fact : facts) {
        // If the window takes the first of three facts and refuses the second, the third is not
        // offered, even if it is shorter. The overflow then holds the second and third in their
        // order.
        if (stored.overflow.isEmpty()) {
            auto adding = ContextStore::shared().addNote(fact, target, true);
            const ContextStore::NoteOutcome added = co_await adding;
            stored.saved = added != ContextStore::NoteOutcome::notSaved;
            if (!stored.saved)
                break;
            // A refusal is not an error: it falls through to the overflow below, while only
            // notSaved ends the loop.
            if (added == ContextStore::NoteOutcome::saved) {
                stored.added.append(fact);
                continue;
            }
        }
        stored.overflow.append(fact);
    }
    co_return stored;
}

// False when a note did not reach the file.
QCoro::Task<bool> keepBeyondBudget(QStringList facts, ContextWindow target) {
    // An empty list succeeds at once, which update relies on after a successful condensation.
    for (const QString& fact : facts) {
        auto adding = ContextStore::shared().addNoteBeyondBudget(fact, target);
        if (co_await adding == ContextStore::NoteOutcome::notSaved)
            co_return false;
    }
    co_return true;
}

// The language a text is told to be in with confidence; none for a short or mixed text.
std::optional<Lang> confidentLanguage(const QString& text) {
    // The text is detected twice with different second arguments. An undecided text follows that
    // argument and gives two different answers, so only agreement counts as confidence.
    const Lang asGerman = Lang::detect(text, Lang::de);
    return asGerman == Lang::detect(text, Lang::en) ? std::optional<Lang>(asGerman) : std::nullopt;
}

// No condensed line is in a language none of the notes is written in.
bool keepsLanguage(const QStringList& condensed, const QStringList& notes) {
    // Collects the languages that can be told for sure. With German and Swedish notes, a line
    // clearly in English fails the whole condensation. Lines of uncertain language pass, and so
    // does everything when no note gives a clear language.
    QSet<Lang> written;
    for (const QString& note : notes) {
        if (const std::optional<Lang> language = confidentLanguage(note))
            written.insert(*language);
    }
    return std::all_of(condensed.cbegin(), condensed.cend(), [&](const QString& line) {
        const std::optional<Lang> language = confidentLanguage(line);
        return !language || written.isEmpty() || written.contains(*language);
    });
}

// Condensed lines stand for the notes only when every name and number of the notes
// survives in them, in the notes' language, saying what the notes say: a short or empty
// reply would lose facts, a rewritten one change them.
bool keepsFacts(const QStringList& condensed, const QStringList& notes) {
    // The empty list is ruled out first, because the language test holds for an empty list. For
    // the notes "Anna wohnt in Köln" and "Anna ist 34", the single line "Anna wohnt in Köln" fails
    // the key term test, as 34 is gone.
    return !condensed.isEmpty() && ContextUpdater::keepsKeyTerms(notes.join(u'\n'), condensed.join(u'\n'))
           && keepsLanguage(condensed, notes) && CondensingCheck::holds(notes, condensed);
}

// Counts one text after the other and keeps their order. The pairs of text and count are also the
// form in which compress hands the new notes to the store.
QCoro::Task<QList<std::pair<QString, int>>> counted(QStringList texts) {
    QList<std::pair<QString, int>> result;
    for (const QString& text : texts) {
        auto counting = ContextStore::countTokens(text);
        const int count = co_await counting;
        result.append({text, count});
    }
    co_return result;
}

int sumOf(const QList<std::pair<QString, int>>& counts) {
    int sum = 0;
    for (const auto& [text, count] : counts)
        sum += count;
    return sum;
}

// The tokens the window's notes without the automatic flag leave for automatic ones.
int roomForAutomaticNotes(const ContextWindow& target) {
    // With a capacity of 1000 and 300 tokens in notes without the flag, 700 remain. The result can
    // be negative when those notes alone exceed the capacity; then every condensation is refused.
    int kept = 0;
    for (const MemoryEntry& note : ContextStore::shared().notes(target)) {
        if (note.automatic != true)
            kept += ContextStore::tokens(note);
    }
    return target.capacity - kept;
}

// Refused also covers a model failure; the failure text in Condensing tells that apart from a
// condensation that was rejected.
enum class Condensed { replaced, refused };

struct Condensing {
    Condensed outcome = Condensed::refused;
    std::optional<QString> failure;  // the model's failure, when it failed
};

// The window's automatic notes and the facts that did not fit, condensed into new
// automatic notes, but only when the condensation keeps every fact and fits the window
// whole; otherwise the notes stay as they are.
QCoro::Task<Condensing> condenseAutoNotes(ContextWindow target, QStringList overflow) {
    // Only automatic notes go into the prompt, because only they are replaced afterwards. The
    // facts that did not fit join them, so one condensation covers both.
    const QStringList sources = noteTexts(ContextStore::shared().notes(target), true) + overflow;
    const QString prompt =
        u"Fasse diese Notizen zu möglichst wenigen kurzen Sätzen zusammen, jede Angabe in einer eigenen Zeile:\n"_s
        + sources.join(u'\n');
    auto asking = ask(condenseInstructions, prompt);
    const Reply reply = co_await asking;
    if (!reply.text)
        co_return Condensing{Condensed::refused, reply.failure};
    const QStringList condensed = ContextUpdater::lines(*reply.text);
    const QString source = sources.join(u'\n');
    // This direction makes sure that no name or number was invented; keepsFacts below checks the
    // other direction, that none was lost. One ungrounded line rejects the whole answer.
    const bool grounded = std::all_of(condensed.cbegin(), condensed.cend(),
                                      [&](const QString& line) { return ContextUpdater::isGrounded(line, source); });
    if (!grounded || !keepsFacts(condensed, sources))
        co_return Condensing{};
    auto counting = counted(condensed);
    const QList<std::pair<QString, int>> counts = co_await counting;
    // The window may have changed while the model worked.
    const std::optional<ContextWindow> current = windowWithID(target.id);
    // The sum is compared with the whole room for automatic notes, not with what is free now,
    // because the condensed lines take the place of the old automatic ones. With a room of 600,
    // lines of 550 tokens fit and lines of 650 are refused.
    if (!current || sumOf(counts) > roomForAutomaticNotes(*current))
        co_return Condensing{};
    auto replacing = ContextStore::shared().replaceAutoNotes(*current, condensed);
    co_await replacing;
    co_return Condensing{Condensed::replaced, std::nullopt};
}

// The facts a full window kept beyond its budget, as no condensation could take them in.
QString notedBeyondBudget(const QStringList& overflow) {
    return Lang::t(u"war voll, über dem Budget notiert: "_s, u"was full, noted beyond its budget: "_s,
                   u"var full, antecknat över budgeten: "_s)
           + overflow.join(u' ') + u" "_s
           + Lang::t(u"Per Rechtsklick verdichten oder leeren."_s, u"Right-click to condense or clear it."_s,
                     u"Högerklicka för att komprimera eller tömma den."_s);
}

// What the chat may offer for the core window: the new profile facts, and those a full
// window kept beyond its budget.
QStringList offeredFacts(const Stored& stored) {
    // After a condensation the overflow is merged into other notes and is not offered singly.
    // Otherwise the window holds those facts word for word, and they can be offered too.
    return newProfileFacts(stored.condensed ? stored.added : stored.added + stored.overflow);
}

QCoro::Task<ContextUpdater::Result> reportNewWindow(ContextWindow target, QStringList facts, QString conversation,
                                                    Stored stored) {
    // The facts come first because suggestName reads only the beginning of the text; a long
    // conversation is cut off rather than the facts.
    auto naming = ContextUpdater::suggestName(facts.join(u' ') + u"\n"_s + conversation);
    const std::optional<QString> suggested = co_await naming;
    // The window's own id is excluded, so its provisional name does not count as taken.
    const QString unique = ContextUpdater::uniqueName(suggested.value_or(datedName()), target.id);
    ContextStore::shared().rename(target, unique);
    const QStringList noted = stored.condensed ? stored.added + stored.overflow : stored.added;
    QString status = Lang::t(u"Neuer Kontext"_s, u"New context"_s, u"Ny kontext"_s) + quoted(unique) + u" "_s
                     + Lang::t(u"angelegt: "_s, u"created: "_s, u"skapad: "_s) + noted.join(u' ');
    if (!stored.condensed && !stored.overflow.isEmpty())
        status += u" "_s + contextLabel() + quoted(unique) + u" "_s + notedBeyondBudget(stored.overflow);
    // The id tells the caller that a new window was made; reports about existing windows leave it
    // empty.
    co_return ContextUpdater::Result{status, target.id, offeredFacts(stored)};
}

ContextUpdater::Result reportExistingWindow(const ContextWindow& target, const Stored& stored) {
    // The window may have been renamed while the model worked, so the name is read again. If the
    // window is gone, the name from the earlier copy is used.
    const QString name = windowWithID(target.id).value_or(target).name;
    QString change = Lang::t(u"ergänzt: "_s, u"updated: "_s, u"uppdaterad: "_s) + stored.added.join(u' ');
    if (stored.condensed) {
        change = Lang::t(u"war voll und wurde verdichtet. Neu: "_s, u"was full and has been condensed. New: "_s,
                         u"var full och har komprimerats. Nytt: "_s)
                 + stored.overflow.join(u' ');
    } else if (!stored.overflow.isEmpty()) {
        change = notedBeyondBudget(stored.overflow);
    }
    // Facts stored in the core window are already where the offer would put them.
    const QStringList profileFacts = target.isCore() ? QStringList() : offeredFacts(stored);
    return {contextLabel() + quoted(name) + u" "_s + change, std::nullopt, profileFacts};
}

// Condensing a window

QString compressLine(const QString& name, const QString& outcome) {
    return u"»"_s + name + u"«"_s + outcome;
}

// Drops single ungrounded lines and keeps the rest, while condenseAutoNotes rejects the whole
// answer. compress tests afterwards whether the remaining lines still hold every fact.
QStringList groundedLines(const QString& answer, const QString& source) {
    QStringList kept;
    for (const QString& line : ContextUpdater::lines(answer)) {
        if (ContextUpdater::isGrounded(line, source))
            kept.append(line);
    }
    return kept;
}

}

namespace ContextUpdater {

// Guards

QStringList lines(const QString& answer) {
    QStringList usable;
    qsizetype start = 0;
    // Runs one step past the last character, so that a final line without a line break is also
    // closed.
    for (qsizetype i = 0; i <= answer.size(); ++i) {
        if (i < answer.size() && !isNewline(answer[i]))
            continue;
        // Strips list marks that models like to add: "- Anna wohnt in Köln" becomes "Anna wohnt in
        // Köln".
        const QString line = TextFold::trimmed(answer.mid(start, i - start), u" \t-•*"_s);
        // "KEINE" is the answer for no facts. Any line that starts with it is dropped, whatever
        // its case and whatever follows.
        if (!line.isEmpty() && !TextFold::upper(line).startsWith(u"KEINE"_s))
            usable.append(line);
        start = i + 1;
    }
    return usable;
}

QString norm(const QString& text) {
    // Reduces a text to its letters and numbers, so case, spacing and punctuation make no
    // difference: "Mag Tee!" and "mag tee" both give "magtee".
    return MessageText::wordsOf(TextFold::lower(text), isLetterOrNumber).join(QString());
}

bool isQuestion(const QString& text) {
    const QString t = TextFold::trimmedWhitespace(TextFold::lower(text));
    // The opening words catch questions typed without a question mark. The message is judged as a
    // whole: one that ends in a question mark is a question even if a statement comes before it.
    return t.endsWith(u'?') || MessageText::startsWithAny(t, questionOpenings);
}

bool isGrounded(const QString& line, const QString& source) {
    // The first word of a line is capitalised anyway and is not taken for a name. Against "Ich
    // wohne in Köln", the line "Der Nutzer wohnt in Köln" holds, while one that names Bonn fails.
    return namesOccur(MessageText::wordsOf(line, isAlphanumeric), groundingStopWords, false, TextFold::lower(source));
}

bool keepsKeyTerms(const QString& source, const QString& line) {
    // The reverse of isGrounded: here the words come from the source and are looked for in the
    // line. The first word counts as a name, because in "Anna hat Geburtstag" the name must not
    // get lost.
    return namesOccur(MessageText::wordsOf(source, isAlphanumeric), keyTermStopWords, true, TextFold::lower(line));
}

QString uniqueName(const QString& name, const QUuid& excluding) {
    QSet<QString> taken;
    for (const ContextWindow& window : ContextStore::shared().windows()) {
        if (window.id != excluding)
            taken.insert(TextFold::lower(window.name));
    }
    QString candidate = name;
    // Names are compared in lower case. With "Reise" and "reise 2" taken, the candidates are
    // "Reise", "Reise 2" and then "Reise 3", which is free. The number is always added to the
    // original name, so suffixes do not pile up.
    for (int n = 2; taken.contains(TextFold::lower(candidate)); ++n)
        candidate = name + u" "_s + QString::number(n);
    return candidate;
}

// Naming

QCoro::Task<std::optional<QString>> suggestName(QString text) {
    auto asking = ask(u"Du vergibst kurze, aussagekräftige Titel für Gespräche auf Deutsch."_s,
                      u"Gib diesem Gespräch einen Titel mit 2 bis 4 Wörtern. Antworte nur mit dem Titel, ohne "
                      u"Anführungszeichen und ohne Satzzeichen am Ende.\n\nGespräch:\n"_s
                          + Graphemes::prefix(text, 900));
    const Reply reply = co_await asking;
    if (!reply.text)
        co_return std::nullopt;
    // value(0) gives an empty string when no line is usable, so that case ends in the same empty
    // result as a title made only of quotes and punctuation.
    const QString title = TextFold::trimmed(lines(*reply.text).value(0), u"\"“”„'.:! "_s);
    if (title.isEmpty())
        co_return std::nullopt;
    co_return Graphemes::prefix(title, 40);
}

// Remember commands

std::optional<QString> rememberContent(const QString& message) {
    // Compiled once and kept. The dot also matches line breaks, so a note that runs over several
    // lines is taken whole.
    static const Regex command(rememberPattern, Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    static const Regex permanence(trailingPermanence);
    if (!command.isValid())
        return std::nullopt;
    const std::optional<RegexMatch> match = command.firstMatch(message);
    if (!match || match->group(u"rest"_s).isNull())
        return std::nullopt;
    // Trimming has to come first: in "ich mag Tee dauerhaft!" the permanence phrase stands at the
    // end only once the exclamation mark is gone. The result is "ich mag Tee".
    const QString content = permanence.replaceAll(TextFold::trimmed(match->group(u"rest"_s), u" .!"_s), QString());
    // A single character left over is no note, so the message is not treated as a command.
    if (Graphemes::count(content) <= 1)
        return std::nullopt;
    return content;
}

bool rememberTargetsCore(const QString& message) {
    // Needs the full message, since rememberContent has already removed the words looked for here.
    // It does not test whether the message is a remember command at all.
    const QString t = Spaces::trimmed(TextFold::lower(message));
    return MessageText::containsAny(t, permanenceKeywords) || MessageText::startsWithAny(t, importanceOpenings);
}

namespace {
QCoro::Task<Result> storeRemembered(QString content, std::optional<QUuid> window, QString conversation, Lang lang);
}

// Written on a worker, as a turn's write is: encoding a large memory would stall the window.
QCoro::Task<Result> remember(QString content, std::optional<QUuid> window, QString conversation, Lang lang) {
    ContextStore& store = ContextStore::shared();
    // Opened before the note is stored and closed only after storeRemembered is done, so that the
    // note, a new window and its renaming fall into one batch.
    ContextStore::SaveBatch batch(store);
    auto remembering = storeRemembered(content, window, conversation, lang);
    const Result result = co_await remembering;
    auto saving = batch.closeInBackground();
    const bool saved = co_await saving;
    // A failed write replaces the success message. If the result already reports a save failure,
    // it is returned as it is.
    if (!saved && !result.saveFailed)
        co_return Result{store.lastError(), std::nullopt, {}, true};
    co_return result;
}

namespace {
QCoro::Task<Result> storeRemembered(QString content, std::optional<QUuid> window, QString conversation, Lang lang) {
    auto asking = ask(lang.rememberInstructions(), u"Text: "_s + Graphemes::prefix(content, 500));
    const Reply reply = co_await asking;
    // A model failure is not reported here: the rewrite stays empty and the user's own wording is
    // stored instead.
    const QString rewrite = reply.text ? lines(*reply.text).value(0) : QString();
    // The rewrite may neither add nor lose a name or number: for "ich heiße Anna und bin 34", the
    // answer "Der Nutzer heißt Anna" fails. The test uses the full content although the model saw
    // only its first 500 characters, so names cut off there also bring back the original wording.
    const bool rewriteHolds = !rewrite.isEmpty() && isGrounded(rewrite, content) && keepsKeyTerms(content, rewrite);
    const QString note = rewriteHolds ? rewrite : content;

    ContextStore& store = ContextStore::shared();
    const std::optional<ContextWindow> existing = windowWithID(window);
    // Created only after the model has answered, and only when the given id matches no window. The
    // same lookup covers a missing id and a deleted window.
    const std::optional<ContextWindow> target =
        existing ? existing : store.createWindow(newWindowName, newWindowCapacity);
    if (!target)
        co_return Result{};

    auto adding = store.addNote(note, *target, false);
    const ContextStore::NoteOutcome added = co_await adding;
    if (added == ContextStore::NoteOutcome::notSaved)
        co_return Result{store.lastError(), std::nullopt, {}, true};
    // A full window is left as it is: nothing is condensed on this path, and the user is asked to
    // make room and try again.
    if (added == ContextStore::NoteOutcome::refused) {
        co_return Result{u"»"_s + target->name + u"« "_s
                             + Lang::t(u"ist voll. Per Rechtsklick verdichten oder leeren, dann noch einmal."_s,
                                       u"is full. Right-click to condense or clear it, then try again."_s,
                                       u"är full. Högerklicka för att komprimera eller tömma den och försök igen."_s),
                         std::nullopt,
                         {}};
    }
    const QString stored = Lang::t(u"Gemerkt in"_s, u"Remembered in"_s, u"Sparat i"_s);
    if (existing)
        co_return Result{stored + quoted(existing->name) + u": "_s + note, std::nullopt, {}};

    auto naming = suggestName(note + u"\n"_s + conversation);
    const std::optional<QString> suggested = co_await naming;
    const QString unique = uniqueName(suggested.value_or(u"Notizen"_s), target->id);
    store.rename(*target, unique);
    // Carries the new window's id, as the result for an existing window above does not.
    co_return Result{stored + quoted(unique) + u": "_s + note, target->id, {}};
}
}

// Learning after an answer

QCoro::Task<Result> update(std::optional<QUuid> window, QString prompt, QString conversation, Lang lang,
                           std::optional<QString> research, QStringList sources) {
    // Facts about the user come from their own words, never from what they pasted,
    // quoted or forwarded: the model sees only their words, and each fact must rest on them.
    const Said said = saidIn(prompt);
    // A question states nothing about the user: no need to ask the model.
    QString answer = u"KEINE"_s;
    if (!isQuestion(prompt)) {
        // The model reads at most 600 characters of the user's own words, but userFacts later
        // checks its lines against all of them.
        auto asking = ask(lang.factInstructions(), u"Nachricht: "_s + Graphemes::prefix(said.own, 600));
        const Reply reply = co_await asking;
        if (!reply.text)
            co_return failed(reply.failure);
        answer = *reply.text;
    }
    QStringList facts = userFacts(answer, said);

    // Runs for questions as well, so a question can still leave a note about what was researched.
    // That note skips userFacts, since it states a result and need not mention the user.
    if (research && !research->isEmpty()) {
        auto summing = ask(u"Du fasst Frage und Antwort in einem kurzen Satz zusammen. Nichts hinzufügen."_s,
                           researchPrompt(prompt, *research, lang));
        const Reply reply = co_await summing;
        if (!reply.text)
            co_return failed(reply.failure);
        // Only the first usable line is taken, as the prompt asks for a single sentence.
        if (const QStringList noteLines = lines(*reply.text); !noteLines.isEmpty()) {
            const QString host = firstHost(sources);
            facts.append(host.isEmpty() ? noteLines.first() : noteLines.first() + u" (Quelle: "_s + host + u")"_s);
        }
    }

    ContextStore& store = ContextStore::shared();
    const std::optional<ContextWindow> existing = windowWithID(window);
    // Checked before createWindow, so a turn without facts does not leave an empty window behind.
    if (!existing && facts.isEmpty())
        co_return reported(Lang::t(u"Nichts Neues zu notieren."_s, u"Nothing new to note."_s,
                                   u"Inget nytt att anteckna."_s));
    const std::optional<ContextWindow> target =
        existing ? existing : store.createWindow(newWindowName, newWindowCapacity);
    if (!target)
        co_return Result{};

    const QString prefix = contextLabel() + quoted(target->name) + u": "_s;
    if (facts.isEmpty())
        co_return reported(prefix + Lang::t(u"nichts Neues zu notieren."_s, u"nothing new to note."_s,
                                            u"inget nytt att anteckna."_s));
    // Only the fresh facts are stored, while reportNewWindow below receives all facts to find a
    // title.
    const QStringList fresh = freshFacts(facts, *target);
    if (fresh.isEmpty())
        co_return reported(prefix + Lang::t(u"schon notiert."_s, u"already noted."_s, u"redan antecknat."_s));

    auto storing = storeFacts(fresh, *target);
    Stored stored = co_await storing;
    if (!stored.saved)
        co_return Result{store.lastError(), std::nullopt, {}, true};
    // Reached only when the window refused a fact. Facts that fit are already stored and remain so
    // if the condensation is refused.
    if (!stored.overflow.isEmpty()) {
        auto condensing = condenseAutoNotes(*target, stored.overflow);
        const Condensing condensed = co_await condensing;
        if (condensed.failure)
            co_return failed(*condensed.failure);
        stored.condensed = condensed.outcome == Condensed::replaced;
        // A refused condensation loses no fact: the window keeps it beyond its budget.
        auto keeping = keepBeyondBudget(stored.condensed ? QStringList() : stored.overflow, *target);
        if (!co_await keeping)
            co_return Result{store.lastError(), std::nullopt, {}, true};
    }
    if (existing)
        co_return reportExistingWindow(*target, stored);
    auto reporting = reportNewWindow(*target, facts, conversation, stored);
    co_return co_await reporting;
}

// Condensing a window

QCoro::Task<QString> compress(QUuid window) {
    const std::optional<ContextWindow> target = windowWithID(window);
    if (!target)
        co_return QString();
    const QList<MemoryEntry> notes = ContextStore::shared().notes(*target);
    // A single note has nothing to be merged with, so the model is not asked.
    if (notes.size() < 2)
        co_return compressLine(target->name, u": zu wenig zum Verdichten."_s);

    const int before = ContextStore::shared().used(*target);
    // Takes all notes, with or without the automatic flag, unlike condenseAutoNotes;
    // replaceAllNotes later replaces them all.
    const QString source = noteTexts(notes, false).join(u'\n');
    auto asking = ask(condenseInstructions,
                      u"Fasse diese Notizen zu möglichst wenigen kurzen Sätzen zusammen. Doppeltes nur einmal. "
                      u"Jede Angabe in einer eigenen Zeile:\n"_s
                          + source);
    const Reply reply = co_await asking;
    if (!reply.text)
        co_return compressLine(target->name, u": Verdichten fehlgeschlagen ("_s + reply.failure + u")."_s);

    const QStringList kept = groundedLines(*reply.text, source);
    if (kept.isEmpty())
        co_return compressLine(target->name, u": Verdichten hat nichts Brauchbares ergeben, nichts geändert."_s);
    // Condensing that drops a name or a number, or changes the language, loses facts for good.
    if (!keepsFacts(kept, noteTexts(notes, false)))
        co_return compressLine(target->name, u": Verdichten hätte Angaben verloren, nichts geändert."_s);
    auto counting = counted(kept);
    const QList<std::pair<QString, int>> condensed = co_await counting;
    const int after = sumOf(condensed);
    // An equal count is refused too: going from 420 to 420 tokens would change the wording without
    // gaining room.
    if (after >= before)
        co_return compressLine(target->name,
                               u": schon kompakt ("_s + QString::number(before) + u" Tokens), nichts geändert."_s);
    // Deleted while the model worked: its notes must not come back without a window.
    if (!windowWithID(window))
        co_return QString();
    ContextStore::shared().replaceAllNotes(*target, condensed);
    co_return compressLine(target->name, u" verdichtet: "_s + QString::number(before) + u" → "_s
                                             + QString::number(after) + u" Tokens, "_s
                                             + QString::number(notes.size()) + u" → "_s
                                             + QString::number(kept.size()) + u" Notizen."_s);
}

}
