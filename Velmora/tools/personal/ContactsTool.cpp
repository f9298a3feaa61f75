#include "tools/personal/ContactsTool.h"

#include "engine/MarkdownText.h"
#include "engine/ResearchLog.h"
#include "platform/contacts/ContactLabel.h"
#include "platform/contacts/PostalAddressFormatter.h"
#include "platform/contacts/VdirContactStore.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/lm/ToolSchema.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/Sentences.h"
#include "platform/text/TextFold.h"
#include "tools/personal/ContactName.h"

#include <QSet>
#include <QUrl>
#include <array>
#include <functional>
#include <span>

using namespace Qt::Literals::StringLiterals;

namespace ContactsTool {

namespace {
// "Dr. Smith": the full stop of a title ends no name.
const QString titleAbbreviation = u"(?:Dr|Prof|Mr|Mrs|Ms)\\."_s;
}

const QString& namePattern() {
    static const QString pattern =
        u"((?:"_s + titleAbbreviation + u"\\s*)?[A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?)"_s;
    return pattern;
}

namespace {

// Words that open no name, per language: "Min" is Swedish for "my" and an English name.
const QSet<QString>& rejectedFirstWords(Lang language) {
    static const std::array<QSet<QString>, 3> words{
        QSet<QString>{u"Ich"_s, u"Mir"_s, u"Mich"_s, u"Du"_s, u"Dir"_s, u"Sie"_s, u"Ihr"_s, u"Wie"_s, u"Was"_s,
                      u"Wann"_s, u"Wo"_s, u"Der"_s, u"Die"_s, u"Das"_s, u"Velmora"_s, u"Geburtstag"_s, u"Nummer"_s,
                      u"Adresse"_s, u"Hause"_s, u"Arbeit"_s, u"Mein"_s, u"Meine"_s, u"Meinen"_s, u"Meiner"_s, u"Hat"_s,
                      u"Habe"_s, u"Ist"_s, u"Eine"_s, u"Ein"_s, u"Einen"_s, u"Einer"_s, u"Den"_s, u"Dem"_s, u"An"_s,
                      u"Mail"_s, u"Mails"_s, u"Email"_s, u"Bitte"_s},
        QSet<QString>{u"What"_s, u"When"_s, u"Where"_s, u"The"_s, u"Velmora"_s, u"My"_s, u"Mine"_s, u"I"_s, u"Me"_s,
                      u"Has"_s, u"A"_s, u"An"_s, u"Mail"_s, u"Mails"_s, u"Email"_s, u"Please"_s},
        QSet<QString>{u"Vad"_s, u"När"_s, u"Var"_s, u"Velmora"_s, u"Min"_s, u"Mitt"_s, u"Mina"_s, u"Jag"_s, u"Mig"_s,
                      u"Har"_s, u"En"_s, u"Ett"_s, u"Mejl"_s},
    };
    return words.at(size_t(language.index()));
}

// A name's first word is rejected in the message's own language, or in any when that cannot
// be told.
bool rejectedFirstWord(const QString& word, const QString& message) {
    if (const std::optional<Lang> language = Lang::recognized(message))
        return rejectedFirstWords(*language).contains(word);
    return std::any_of(Lang::allCases.begin(), Lang::allCases.end(),
                       [&](Lang each) { return rejectedFirstWords(each).contains(word); });
}

const QSet<QString>& stopWords() {
    static const QSet<QString> words{
        u"bitte"_s, u"mal"_s, u"im"_s, u"in"_s, u"am"_s, u"an"_s, u"heute"_s, u"morgen"_s, u"jetzt"_s,
        u"please"_s, u"now"_s, u"today"_s, u"tack"_s, u"nu"_s, u"idag"_s, u"geburtstag"_s, u"nummer"_s,
        u"adresse"_s, u"birthday"_s, u"number"_s, u"address"_s, u"födelsedag"_s, u"numret"_s, u"dass"_s,
        u"that"_s, u"att"_s, u"per"_s, u"via"_s, u"eine"_s, u"ein"_s, u"einen"_s, u"a"_s, u"ett"_s, u"en"_s,
        u"sms"_s, u"imessage"_s, u"nachricht"_s, u"mail"_s, u"e-mail"_s, u"und"_s, u"and"_s, u"och"_s, u"have"_s};
    return words;
}

QStringList spaceWords(const QString& text) {
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Capture group 1 of the first match, or nothing.
std::optional<QString> capture(const Regex& pattern, const QString& text, int group = 1) {
    const std::optional<RegexMatch> match = pattern.firstMatch(text);
    if (!match || match->group(group).isNull())
        return std::nullopt;
    return match->group(group);
}

template <typename T>
std::optional<T> firstOf(const QString& text, const std::function<std::optional<T>(const QString&)>& read) {
    if (std::optional<T> found = read(text))
        return found;
    return read(titled(text));
}

// The phrase stands in the clause as typed, capitals and all: a name the user wrote.
bool typedIn(const QString& phrase, const QString& clause) {
    return Regex(u"\\b"_s + Regex::escape(phrase) + u"\\b"_s).matches(clause);
}

// The sentence of `clause` that says `phrase`: "What's tom's number? Anna needs it." asks about no Anna.
QString sentenceWith(const QString& phrase, const QString& clause) {
    for (const QString& sentence : Sentences::split(clause))
        if (sentence.contains(phrase, Qt::CaseInsensitive))
            return sentence;
    return {};
}

QString cut(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    return colon >= 0 ? text.left(colon) : Graphemes::prefix(text, 120);
}

QString callWord() {
    return Lang::t(u"Anrufen"_s, u"Call"_s, u"Ring"_s);
}

// The lines of the first `limit` values, or the nothing-saved line when there is none.
template <typename T>
QString section(const QList<LabeledValue<T>>& values, qsizetype limit, const QString& nothingSaved,
                const std::function<QString(const LabeledValue<T>&)>& line) {
    if (values.isEmpty())
        return u"\n"_s + nothingSaved;
    QString text;
    for (const LabeledValue<T>& value : values.mid(0, limit))
        text += u"\n"_s + line(value);
    return text;
}

QString phoneSection(const Contact& contact) {
    return section<QString>(
        contact.phoneNumbers, 3,
        Lang::t(u"keine Telefonnummer gespeichert"_s, u"no phone number saved"_s, u"inget telefonnummer sparat"_s),
        [&](const LabeledValue<QString>& number) {
            return u"📞 "_s + MarkdownText::escaped(number.value) + label(number.label) + u" ["_s + callWord() + u" "_s
                   + MarkdownText::escaped(contact.givenName) + u"]("_s + telURL(number.value) + u")"_s;
        });
}

QString emailSection(const Contact& contact) {
    return section<QString>(
        contact.emailAddresses, 3,
        Lang::t(u"keine Mailadresse gespeichert"_s, u"no email saved"_s, u"ingen e-postadress sparad"_s),
        [](const LabeledValue<QString>& address) {
            return u"✉️ "_s + MarkdownText::escaped(address.value) + label(address.label);
        });
}

QString addressSection(const Contact& contact) {
    return section<PostalAddress>(
        contact.postalAddresses, 2, Lang::t(u"keine Adresse gespeichert"_s, u"no address saved"_s, u"ingen adress sparad"_s),
        [](const LabeledValue<PostalAddress>& address) {
            return u"🏠 "_s + MarkdownText::escaped(PostalAddressFormatter::mailingAddress(address.value).replace(u'\n', u", "_s));
        });
}

QString card(const Contact& contact, Ask ask) {
    QString text = u"**"_s + MarkdownText::escaped(fullName(contact)) + u"**"_s;
    if (ask == Ask::phone || ask == Ask::all)
        text += phoneSection(contact);
    if (ask == Ask::email || ask == Ask::all)
        text += emailSection(contact);
    if (ask == Ask::address || ask == Ask::all)
        text += addressSection(contact);
    if (ask == Ask::birthday || ask == Ask::all)
        text += u"\n"_s + birthdayText(contact);
    return text;
}

// The contacts of the name that can be phoned, or the answer that ends the request.
struct Callees {
    QList<Contact> candidates;
    QString refusal; // empty when there are candidates
};

QCoro::Task<Callees> callees(QString name, ResearchLog& log) {
    auto asking = access();
    if (!co_await asking)
        co_return Callees{{}, noAccess()};
    auto finding = find(name);
    const QList<Contact> found = co_await finding;
    QList<Contact> candidates;
    for (const Contact& contact : found)
        if (!contact.phoneNumbers.isEmpty())
            candidates.append(contact);
    log.add(u"Kontakte: "_s + name + u" ("_s + QString::number(candidates.size()) + u")"_s);
    if (candidates.isEmpty())
        co_return Callees{{}, notFound(name)};
    co_return Callees{candidates, QString()};
}

QString dialable(const QString& number) {
    QString kept;
    for (const QChar c : number)
        if (c == u'+' || c.isNumber())
            kept.append(c);
    return kept;
}

// The words one of which every message or call pattern needs, folded: the patterns spell names
// as letters of any script, which takes long to compile, so other messages skip them.
const QStringList messageWords{u"schreib"_s, u"schick"_s, u"send"_s, u"imessage"_s, u"sms"_s, u"nachricht"_s,
                               u"text"_s, u"message"_s, u"skicka"_s, u"tell"_s, u"sag"_s, u"skriv"_s,
                               u"ask"_s, u"be"_s};
const QStringList callWords{u"ruf"_s, u"call"_s, u"ring"_s, u"phone"_s};

// "What is the phone number of James Brown?" asks about a number, which the contact
// question answers; the capitalised copy would otherwise call "Number Of".
bool asksForANumber(const QString& text) {
    static const Regex numberQuestion(u"(?i)\\b(what|which)\\b.*\\bnumbers?\\b|\\bphone\\s+numbers?\\b"_s);
    return numberQuestion.matches(text);
}

// A way to ask for a text message. `saying`: its verb says or writes more than messages ("tell",
// "sag", "schreib … dass", "skriv till"), so a name read from the capitalised copy ("tell me
// that …", "sag einfach, dass …") must be a contact. `typedOnly`: the name must be typed with a
// capital ("Schreib NAME:").
struct MessageForm {
    Regex pattern;
    bool saying = false;
    bool typedOnly = false;
    // The form reads as much like an everyday phrase ("Sag Bescheid, …") as like a message: only
    // a contact of that name makes it one.
    bool toContactOnly = false;
};

// The German and Swedish verbs of writing are no messages before what is written ("Schreib mir
// einen Brief", "skriv till mig").
const QString notAPerson =
    u"(?!(?i:mir|mich|dir|uns|euch|ihm|ihr|ihnen|ein|eine|einen|einem|der|die|das|den|dem|mal|bitte|noch|doch|etwas|was|"
    "auf|in|an|mig|dig|oss|honom|henne|en|ett)\\b)"_s;

// Up to three lower-case words before a message noun: "so eine nette SMS", "a quick text",
// "ett kort sms". A name or "and Bob" is no description.
const QString describing = u"(?:(?!(?:und|and|och)\\b)(?-i:\\p{Ll}+)\\s+){0,3}"_s;

// The rest of a message that is one sentence: what someone is asked in a message that asks
// nothing more ("Tell Bob to buy milk. Remind me …" is the user's reminder too).
const QString oneSentence = u"[^.!?\\n]*[.!?]*\\s*$"_s;

// "Text Bob's wife …": a possessive names the person's relation, not the person.
const QString wholeName = u"(?![\\p{L}\\-]|['’]s\\b)"_s;

// `asTyped`: the text is the user's own, not its capitalised copy.
std::optional<MessageTarget> matchMessage(const QString& text, bool asTyped) {
    static const std::array<MessageForm, 16> forms{
        MessageForm{Regex(u"\\b(?i:schreib\\w*|schick\\w*|send\\w*)\\s+"_s + namePattern() + wholeName +
                          u"\\s+(?:(?i:eine\\s+)?(?i:per\\s+)?"_s + describing +
                          u"(?i:imessage|sms|nachricht|whatsapp)|(?i:a\\s+)"_s + describing + u"(?i:message|text))\\b[,:]?\\s*(.*)"_s)},
        MessageForm{Regex(u"\\b(?i:imessage|sms|nachricht)\\s+(?i:an)\\s+"_s + namePattern() + wholeName + u"[,:]?\\s*(.*)"_s)},
        MessageForm{Regex(u"\\b(?i:text|message)\\s+"_s + namePattern() + wholeName + u"[,:]?\\s*(.*)"_s)},
        MessageForm{Regex(u"\\b(?i:sms:a|sms\\s+till|(?:skicka|skriv)\\s+(?:ett\\s+)?"_s + describing +
                          u"(?:sms|meddelande)\\s+till)\\s+"_s + namePattern() + wholeName + u"[,:]?\\s*(.*)"_s)},
        // "Tell Bob that I'm running late", "Sag Anna, dass ich später komme", "Säg till Anna att …".
        MessageForm{Regex(u"\\b(?i:tell|sag|sage)\\s+"_s + namePattern() + wholeName + u"\\s*,?\\s+((?i:that|dass)\\b.*)"_s), true},
        MessageForm{Regex(u"\\b(?i:säg)\\s+(?i:till\\s+)?"_s + namePattern() + u"\\s*,?\\s+((?i:att)\\b.*)"_s), true},
        // "Tell Bob to call me", "Ask Alice to call me back", "Sag Oma, sie soll mich zurückrufen",
        // "Be mamma ringa mig": what the person is asked to do is the message.
        MessageForm{Regex(u"^\\W*(?i:(?:please\\s+)?(?:tell|ask))\\s+"_s + namePattern() + wholeName +
                          u"\\s+((?i:to)\\s+"_s + oneSentence + u")"_s), true},
        MessageForm{Regex(u"^\\W*(?i:(?:bitte\\s+)?(?:sag|sage))\\s+"_s + namePattern() + wholeName +
                          u"\\s*,\\s*((?i:sie|er)\\b"_s + oneSentence + u")"_s), true},
        MessageForm{Regex(u"^\\W*(?i:(?:snälla\\s+)?be)\\s+([A-ZÄÖÜÅ][\\p{L}\\-]+)"_s + wholeName +
                          u"\\s+(\\S"_s + oneSentence + u")"_s), true},
        // "Tell Bob the report is done", "Tell Alice I'll pick her up at 7": the rest is what to say.
        MessageForm{Regex(u"^\\W*(?i:(?:please\\s+)?tell)\\s+"_s + namePattern() + wholeName +
                          u"\\s*,?\\s+((?!(?i:me|us|to|about)\\b)\\S"_s + oneSentence + u")"_s), true, true},
        // "Sag Bob, der Bericht ist fertig": the sentence after the comma is what to say.
        MessageForm{Regex(u"^\\W*(?i:(?:bitte\\s+)?(?:sag|sage))\\s+"_s + namePattern() + wholeName +
                          u"\\s*,\\s*((?!(?i:dass|sie|er|mir|mich|uns)\\b)\\S"_s + oneSentence + u")"_s), true, true, true},
        // "schreib anna dass ich später komme": what to say follows the name, comma or not.
        MessageForm{Regex(u"\\b(?i:schreib|schreibe)\\s+"_s + notAPerson + namePattern() + u"\\s*,?\\s+((?i:dass)\\b.*)"_s), true},
        // "skriv till anna att jag blir sen", "Skriv till Anna: …".
        MessageForm{Regex(u"\\b(?i:skriv)\\s+(?i:till)\\s+"_s + notAPerson + namePattern() +
                          u"\\s*(?::\\s*|,?\\s+(?=(?i:att)\\b))(.*)"_s), true},
        // "Wenn Anna fragt: schreib ihr, dass …", "Om Anna frågar, skriv till henne att …": the
        // person named before.
        MessageForm{Regex(u"\\b(?i:schreib|schreibe|sag|sage)\\s+((?i:ihr|ihm))\\s*,?\\s+((?i:dass)\\b.*)"_s)},
        MessageForm{Regex(u"\\b(?i:skriv|säg)\\s+(?i:till\\s+)?((?i:henne|honom))\\s*,?\\s+((?i:att)\\b.*)"_s)},
        // "Schreib Anna: …", "Schreib Anna, sie soll …", "Schreib Anna, was auf meiner Liste steht",
        // "Schreib Oma zum Geburtstag: …": writing to a person is a message; the noun in "aus
        // Schreiben von …" is no verb.
        MessageForm{Regex(u"\\b(?i:schreib|schreibe)\\s+"_s + notAPerson + namePattern() +
                          u"(?:\\s+(?i:zum|zur)\\s+[\\p{L}\\-]+)?"
                          u"\\s*(?::|,(?=\\s*(?i:dass|ob|ich|sie|er|wir|du|es|bitte|was|wann|wo|wie|warum|wer)\\b))\\s*(.*)"_s),
                    true, true},
    };
    for (const MessageForm& form : forms) {
        if (form.typedOnly && !asTyped)
            continue;
        const std::optional<RegexMatch> match = form.pattern.firstMatch(text);
        if (match && !match->group(1).isNull())
            return MessageTarget{match->group(1), TextFold::trimmedWhitespace(match->group(2)),
                                 form.toContactOnly || (form.saying && !asTyped)};
    }
    return std::nullopt;
}

QString withoutContent(const QString& text, const QString& content) {
    const qsizetype at = content.isEmpty() ? -1 : text.lastIndexOf(content);
    return at < 0 ? text : text.left(at) + text.mid(at + content.size());
}

QString smsTarget(const QString& number, const QString& body) {
    QString target = u"sms:"_s + dialable(number);
    if (!body.isEmpty())
        target += u"&body="_s + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return target;
}

QString openInMessages(const QString& number, const QString& body) {
    return u"["_s + Lang::t(u"In Nachrichten öffnen"_s, u"Open in Messages"_s, u"Öppna i Meddelanden"_s) + u"]("_s
           + smsTarget(number, body) + u")"_s;
}

QCoro::Task<QString> wording(QString content, QString givenName, Lang lang) {
    const QString instructions = u"Du formulierst kurze Textnachrichten (SMS/iMessage) im Namen des Nutzers an "_s
                                 + givenName + u", auf "_s + lang.name()
                                 + u". Der Nutzer schreibt in der Ich-Form. Aus \"dass ich später komme\" wird "
                                   "\"Ich komme später.\" Erfinde nichts dazu."_s;
    try {
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, instructions);
        const GenerationOptions options = GenerationOptions{}.limitedTo(kurznachrichtMaxTokens);
        auto answering = session.respond(content, kurznachrichtSchema(), options, true);
        const QJsonObject record = co_await answering;
        const QString text = record.value(u"text"_s).toString();
        co_return text.isEmpty() ? content : text;
    } catch (...) {
        co_return content;
    }
}

std::unique_ptr<ContactStore>& storeSlot() {
    static std::unique_ptr<ContactStore> slot;
    return slot;
}

}

QString toString(Ask ask) {
    static const std::array<QString, 5> names{u"phone"_s, u"email"_s, u"address"_s, u"birthday"_s, u"all"_s};
    return names.at(size_t(ask));
}

std::optional<Ask> askFromString(const QString& raw) {
    for (Ask ask : {Ask::phone, Ask::email, Ask::address, Ask::birthday, Ask::all})
        if (toString(ask) == raw)
            return ask;
    return std::nullopt;
}

ContactStore& store() {
    if (!storeSlot())
        storeSlot() = std::make_unique<VdirContactStore>();
    return *storeSlot();
}

void setStore(std::unique_ptr<ContactStore> replacement) {
    storeSlot() = std::move(replacement);
}

QString titled(const QString& text) {
    QStringList pieces = text.split(u' ');
    for (QString& piece : pieces)
        piece = TextFold::upper(Graphemes::prefix(piece, 1)) + Graphemes::dropFirst(piece, 1);
    return pieces.join(u' ');
}

QString clean(const QString& name) {
    const QStringList words = spaceWords(name);
    if (words.isEmpty())
        return name;
    // "Dr. Anna Schmidt": a title goes with the name after it.
    static const Regex title(u"^"_s + titleAbbreviation + u"$"_s);
    if (words.size() > 1 && title.matches(words.first()))
        return words.first() + u" "_s + clean(words.mid(1).join(u' '));
    if (words.size() == 2)
        return stopWords().contains(TextFold::lower(words.at(1))) ? words.first() : name;
    return words.first();
}

std::optional<QString> name(const QString& text) {
    static const std::array<Regex, 4> patterns{
        Regex(u"\\b(?i:von|of|till|för|an|to|bei)\\s+(?:(?<=(?i:of)\\s)(?i:the)\\s+)?"_s + namePattern()),
        Regex(u"\\b(?i:hat|has|har|does|is|ist)\\s+"_s + namePattern() + u"\\s+(?i:geburtstag|birthday|födelsedag)"_s),
        // "Welche Nummer hat Greta?", "What number does Greta have?": the name ends the question.
        Regex(u"\\b(?i:hat|has|har|does)\\s+"_s + namePattern() + u"(?:\\s+(?i:have|got))?\\s*(?:\\?|$)"_s),
        Regex(namePattern() + u"(?:s|'s|’s)\\s+(?i:nummer|telefonnummer|handynummer|adresse|geburtstag|e-?mail|number|phone"
                            "|address|birthday|email)"_s),
    };
    for (const Regex& pattern : patterns) {
        const std::optional<QString> found = capture(pattern, text);
        if (found && !rejectedFirstWord(spaceWords(*found).value(0), text))
            return clean(*found);
    }
    return std::nullopt;
}

std::optional<Question> question(const QString& text) {
    const QString lowered = TextFold::lower(text);
    static const std::array<std::pair<Ask, Regex>, 5> kinds{{
        {Ask::birthday, Regex(u"geburtstag|birthday|födelsedag|fyller .* år"_s)},
        {Ask::phone, Regex(u"nummer|telefon|handy|mobil|number|phone|numret|mobilnummer"_s)},
        {Ask::email, Regex(u"e-?mail|mailadresse|mejl|e-postadress"_s)},
        {Ask::address, Regex(u"adresse|anschrift|wohnt|address|lives|adress|bor\\b"_s)},
        {Ask::all, Regex(u"kontakt(daten)? von|contact (details|info)? ?(for|of)|kontaktuppgifter"_s)},
    }};
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& entry) { return entry.second.matches(lowered); });
    if (kind == kinds.end())
        return std::nullopt;
    const std::optional<QString> found = firstOf<QString>(text, [](const QString& t) { return name(t); });
    if (!found)
        return std::nullopt;
    return Question{kind->first, clean(*found)};
}

QString mailNamePart(const QString& text) {
    static const Regex writeTo(u"\\b(?i:schreib\\w*|schick\\w*|write|email|mejla)\\s+"_s + namePattern());
    const QString part = cut(text);
    const std::optional<QString> addressee = capture(writeTo, part);
    return addressee ? u"an "_s + *addressee : part;
}

std::optional<QString> recipientName(const QString& text) {
    const QString part = cut(text);
    for (const QString& candidate : {mailNamePart(part), mailNamePart(titled(part)), titled(part)})
        if (std::optional<QString> found = name(candidate))
            return found;
    return std::nullopt;
}

QCoro::Task<bool> access() {
    auto asking = store().requestAccess();
    const bool granted = co_await asking;
    co_return granted;
}

QCoro::Task<QList<Contact>> find(QString name) {
    auto reading = store().contacts(name);
    QList<Contact> found = co_await reading;
    co_return found;
}

QCoro::Task<std::optional<Person>> person(QString phrase, QString before, QString clause) {
    const bool pronoun = ContactName::isPronoun(phrase);
    const std::optional<Lang> language = Lang::recognized(clause.isEmpty() ? phrase : clause);
    const std::optional<QString> said = ContactName::nameSaid(phrase, language);
    if (!pronoun && !said)
        co_return std::nullopt;
    auto asking = access();
    if (!co_await asking)
        co_return pronoun ? std::nullopt : std::optional(Person{*said});
    auto reading = store().everyone();
    const QList<Contact> everyone = co_await reading;
    const auto known = [](const std::optional<QString>& name) { return name ? std::optional(Person{*name, true}) : std::nullopt; };
    if (pronoun)
        co_return known(ContactName::lastNamedIn(before, everyone));
    if (const std::optional<Person> named = known(ContactName::inContacts(phrase, everyone, language)))
        co_return named;
    if (!typedIn(phrase, clause))
        if (const std::optional<Person> named = known(ContactName::longestNamedIn(sentenceWith(phrase, clause), everyone)))
            co_return named;
    co_return Person{*said};
}

QCoro::Task<std::optional<QString>> email(QString name) {
    auto asking = access();
    if (!co_await asking)
        co_return std::nullopt;
    auto finding = find(name);
    const QList<Contact> found = co_await finding;
    QList<Contact> withAddress;
    for (const Contact& contact : found)
        if (!contact.emailAddresses.isEmpty())
            withAddress.append(contact);
    if (withAddress.size() != 1)
        co_return std::nullopt;
    co_return withAddress.first().emailAddresses.first().value;
}

QString fullName(const Contact& contact) {
    QStringList parts;
    for (const QString& part : {contact.givenName, contact.familyName})
        if (!part.isEmpty())
            parts.append(part);
    return parts.isEmpty() ? contact.organizationName : parts.join(u' ');
}

QString notFound(const QString& name) {
    return Lang::t(u"Ich finde „"_s + name + u"“ nicht in deinen Kontakten."_s,
                   u"I can't find “"_s + name + u"” in your contacts."_s,
                   u"Jag hittar inte ”"_s + name + u"” bland dina kontakter."_s);
}

QString noAccess() {
    // Contacts are vCard files in a folder here; say where they are looked for.
    return Lang::t(u"Ich habe keinen Zugriff auf deine Kontakte. Ich finde keinen Ordner mit vCard-Dateien "
                   "(~/.local/share/contacts)."_s,
                   u"I don't have access to your contacts. I can't find a folder of vCard files "
                   "(~/.local/share/contacts)."_s,
                   u"Jag har inte åtkomst till dina kontakter. Jag hittar ingen mapp med vCard-filer "
                   "(~/.local/share/contacts)."_s);
}

QString telURL(const QString& number) {
    return u"tel:"_s + dialable(number);
}

QString label(const std::optional<QString>& raw) {
    if (!raw)
        return {};
    const QString localized = ContactLabel::localized(*raw, Lang::ui().locale().language());
    return localized.isEmpty() ? QString() : u" ("_s + MarkdownText::escaped(localized) + u")"_s;
}

QString birthdayText(const Contact& contact) {
    return birthdayText(contact, QDate::currentDate());
}

namespace {
// Like the calendar, a day past the month's end carries into the next month: 29 February
// of a non-leap year is 1 March.
QDate lenientDate(int year, int month, int day) {
    return QDate(year, month, 1).addDays(day - 1);
}
}

QString birthdayText(const Contact& contact, const QDate& today) {
    const std::optional<Birthday>& birthday = contact.birthday;
    if (!birthday || !birthday->month || !birthday->day)
        return Lang::t(u"kein Geburtstag gespeichert"_s, u"no birthday saved"_s, u"ingen födelsedag sparad"_s);
    QDate next = lenientDate(today.year(), *birthday->month, *birthday->day);
    if (next < today)
        next = lenientDate(today.year() + 1, *birthday->month, *birthday->day);
    const qint64 days = today.daysTo(next);
    const QDateTime noon(next, QTime(12, 0), QTimeZone::utc());
    QString text = u"🎂 "_s + DateFormatter::withSkeleton(noon, u"dMMMM"_s, Lang::ui().locale(), QTimeZone::utc());
    if (birthday->year) {
        const QString age = QString::number(next.year() - *birthday->year);
        text += Lang::t(u" – wird "_s + age, u" – turns "_s + age, u" – fyller "_s + age);
    }
    if (days != 0) {
        const QString count = QString::number(days);
        text += Lang::t(u" (in "_s + count + u" Tagen)"_s, u" (in "_s + count + u" days)"_s, u" (om "_s + count + u" dagar)"_s);
    } else {
        text += Lang::t(u" – heute! 🎉"_s, u" – today! 🎉"_s, u" – i dag! 🎉"_s);
    }
    return text;
}

QCoro::Task<QString> answer(Ask ask, QString name, ResearchLog& log) {
    auto asking = access();
    if (!co_await asking)
        co_return noAccess();
    auto finding = find(name);
    const QList<Contact> found = co_await finding;
    log.add(u"Kontakte: "_s + name + u" ("_s + QString::number(found.size()) + u")"_s);
    if (found.isEmpty())
        co_return notFound(name);
    QStringList cards;
    for (const Contact& contact : found.mid(0, 3))
        cards.append(card(contact, ask));
    QString text = cards.join(u"\n\n"_s);
    if (found.size() > 3) {
        const QString more = QString::number(found.size() - 3);
        text += u"\n\n"_s + Lang::t(u"… und "_s + more + u" weitere mit diesem Namen."_s,
                                    u"… and "_s + more + u" more with this name."_s,
                                    u"… och "_s + more + u" till med det namnet."_s);
    }
    co_return text;
}

std::optional<QString> callTarget(const QString& text) {
    if (!TextFold::containsAny(TextFold::fold(text), callWords) || asksForANumber(text))
        return std::nullopt;
    // "Text Anna: remind me to call you" sends "call you" as its words.
    const std::optional<MessageTarget> message = messageTarget(text);
    const QString request = message ? withoutContent(text, message->content) : text;
    // "Ruf Mama heute Abend an", "Ruf Herrn Dr. Weber an", "Ruf Anna B. an": the words up to the
    // particle name the person, with the day, titles and initials.
    static const QString phraseWord = u"(?:"_s + titleAbbreviation + u"|[A-ZÄÖÜÅ]\\.|[A-ZÄÖÜÅ][\\p{L}\\-]+)"_s;
    static const QString phrasePattern =
        u"("_s + phraseWord + u"(?:(?:(?<=\\.)\\s*|\\s+)"_s + phraseWord + u"){0,3})"_s;
    // "Call Bob's brother": someone of Bob's is meant, whom no card calls so. "Call Bob's mobile"
    // calls Bob.
    static const QString possessed =
        u"(?:['’]s\\s+(?!(?i:number|phone|mobile|cell|cellphone|landline|home|work|office)\\b)\\p{L}+)?"_s;
    static const std::array<Regex, 3> patterns{
        Regex(u"\\b(?i:ruf\\w*)\\s+"_s + phrasePattern + u"\\s+(?i:an)\\b"_s),
        Regex(u"\\b(?i:call|ring|phone)\\s+("_s + namePattern() + possessed + u")"_s),
        Regex(u"\\b(?i:ring(?:\\s+upp)?\\s+(?:till\\s+)?)"_s + namePattern()),
    };
    const std::optional<QString> callee = firstOf<QString>(request, [&](const QString& t) -> std::optional<QString> {
        for (const Regex& pattern : patterns)
            if (const std::optional<QString> found = capture(pattern, t))
                return spaceWords(*found).size() > 2 ? *found : clean(*found);
        return std::nullopt;
    });
    // "Ruf mich an", "call me maybe": the user is no contact.
    if (callee && ContactName::isSpeakerOrListener(*callee))
        return std::nullopt;
    return callee;
}

namespace {

std::optional<MessageTarget> matchedTarget(const QString& text) {
    if (!TextFold::containsAny(TextFold::fold(text), messageWords))
        return std::nullopt;
    if (const std::optional<MessageTarget> typed = matchMessage(text, true))
        return MessageTarget{clean(typed->name), typed->content, typed->mustBeContact};
    const std::optional<MessageTarget> capitalised = matchMessage(titled(text), false);
    if (!capitalised || capitalised->content.isEmpty())
        return std::nullopt;
    // The capitalised copy found it; the content goes back to the user's own casing.
    const qsizetype at = text.indexOf(capitalised->content, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return MessageTarget{clean(capitalised->name), text.mid(at, capitalised->content.size()), capitalised->mustBeContact};
}

}

std::optional<MessageTarget> messageTarget(const QString& text) {
    const std::optional<MessageTarget> target = matchedTarget(text);
    // "If I don't text you tomorrow, …": the one spoken to is no contact.
    if (target && ContactName::isSpeakerOrListener(target->name))
        return std::nullopt;
    return target;
}

QCoro::Task<QString> call(QString name, ResearchLog& log) {
    auto finding = callees(name, log);
    const Callees found = co_await finding;
    if (!found.refusal.isEmpty())
        co_return found.refusal;
    const QList<Contact>& candidates = found.candidates;
    QString text = callPrompt();
    for (const Contact& contact : candidates.mid(0, 3))
        for (const LabeledValue<QString>& number : contact.phoneNumbers.mid(0, 2)) {
            const QString shownName = MarkdownText::escaped(fullName(contact));
            text += u"\n• **"_s + shownName + u"** – "_s + MarkdownText::escaped(number.value) + label(number.label)
                    + u" ["_s + callWord() + u" "_s + shownName + u"]("_s + telURL(number.value) + u")"_s;
        }
    co_return text;
}

QString callPrompt() {
    return Lang::t(u"Wen soll ich anrufen? Tippe auf den Knopf, dann startet der Anruf."_s,
                   u"Who should I call? Tap the button to start the call."_s,
                   u"Vem ska jag ringa? Tryck på knappen så startar samtalet."_s);
}

QCoro::Task<QString> message(QString name, QString content, Lang lang, ResearchLog& log) {
    auto finding = callees(name, log);
    const Callees found = co_await finding;
    if (!found.refusal.isEmpty())
        co_return found.refusal;
    const QList<Contact>& candidates = found.candidates;
    const Contact recipient = candidates.first();
    const QString number = recipient.phoneNumbers.first().value;
    QString body;
    if (!content.isEmpty()) {
        auto worded = wording(content, recipient.givenName, lang);
        body = co_await worded;
    }
    const QString recipientName = MarkdownText::escaped(fullName(recipient));
    QString text = Lang::t(u"Nachricht an **"_s, u"Message to **"_s, u"Meddelande till **"_s) + recipientName
                   + u"** ("_s + MarkdownText::escaped(number) + u"):"_s;
    if (!body.isEmpty())
        text += u"\n\n„"_s + body + u"“"_s;
    text += u"\n\n"_s + openInMessages(number, body);
    if (candidates.size() >= 2)
        text += u"\n\n"_s + Lang::t(u"Es gibt mehrere „"_s + name + u"“, ich habe "_s + recipientName + u" genommen."_s,
                                    u"There are several “"_s + name + u"”; I picked "_s + recipientName + u"."_s,
                                    u"Det finns flera ”"_s + name + u"”, jag valde "_s + recipientName + u"."_s);
    co_return text;
}

QJsonObject kurznachrichtSchema() {
    return ToolSchema::strings({{u"text"_s, u"Die Nachricht selbst, kurz und freundlich, in der Ich-Form an den "
                                            "Empfänger, ohne Anrede-Floskeln und ohne Gruß"_s}});
}

}
