/*
 * Turns a chat message into a command for the media player, and that command into a short answer.
 * command() tries German, English and Swedish patterns in a fixed order and gives nothing for text
 * it doesn't take as a music request. run() logs the command, checks that a player is there, sends
 * the control and words the reply. The helpers and run() share one player object, kept in a slot
 * that player() fills on demand and setPlayer() swaps.
 */
#include "tools/personal/MusicTool.h"

#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "engine/ResearchLog.h"
#include "platform/music/MprisMusicPlayer.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/CalendarParsing.h"
#include "tools/personal/SpokenTime.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace MusicTool {

namespace {

using Case = Command::Case;

const QString endPunctuation = u" .!?"_s;

// A function-local static is built on first use, so the slot doesn't depend on start-up order
// between source files. An empty slot tells player() to create the default.
std::unique_ptr<MusicPlayer>& playerSlot() {
    static std::unique_ptr<MusicPlayer> slot;
    return slot;
}

// Backslashes are doubled first; done after the quotes, it would double the ones just added in
// front of them. The text a"b comes out as "a\"b".
QString quotedLiteral(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'\n', u"\\n"_s);
    return u"\""_s + escaped + u"\""_s;
}

// The verb needs white space after it, so a bare "spiel" gives nothing, while an empty result
// means a verb without a title. "Spiel die Playlist Sommer an!" loses the verb, then the "!", then
// "die " and "Playlist " together through the repeated group, then " an", which leaves "Sommer".
std::optional<QString> playQuery(const QString& text) {
    static const Regex playVerb(
        u"(?i)^\\s*(bitte\\s+)?(spiel|spiele|spiel's|soiel|spoel|spile|spil|spiwl|spirl|sppiel|play|plya|paly|spela|spel)"
        "\\s+(mir\\s+|uns\\s+|me\\s+|upp\\s+|bitte\\s+)?"_s);
    static const Regex leadingFillers(
        u"(?i)^(die |den |das |meine |my |the |playlist(en)? |musik von |songs? von |music by |songs by "
        "|låtar av |musik av |(irgend)?ein(en)? (lied|song|titel|stück) (von|mit) |lieder (von|mit) "
        "|a song (by|from) |any song by |something by |en låt (av|med) |någon låt av |etwas von )+"_s);
    static const Regex trailingFiller(u"(?i)\\s+(ab|an|bitte|please)$"_s);
    const std::optional<RegexMatch> verb = playVerb.firstMatch(text);
    if (!verb)
        return std::nullopt;
    QString rest = TextFold::trimmed(text.mid(verb->start + verb->length), endPunctuation);
    rest = leadingFillers.replaceFirst(rest, QString());
    rest = trailingFiller.replaceFirst(rest, QString());
    return rest;
}

// Works on what playQuery() leaves: "etwas von Sommer" has already become "Sommer" and is looked
// up, while "etwas Ruhiges" still opens with a vague word and counts as a plain resume.
bool isGeneric(const QString& query) {
    const QString lowered = TextFold::lower(query);
    static const QStringList generic{u"musik"_s, u"music"_s, u"musiken"_s, u"etwas"_s, u"something"_s, u"något"_s};
    static const Regex vagueStart(u"^(etwas|irgendwas|something|anything|något)\\b"_s);
    return query.isEmpty() || generic.contains(lowered) || vagueStart.matches(lowered);
}

// "Was läuft heute Abend im Kino?", "What's playing on TV tomorrow?": a question that names
// another time, or a place after its words, asks about a programme, not about the player.
bool asksAboutPlayerNow(const QString& text, const RegexMatch& question) {
    // The day and time checks read the whole message, but a place counts only after the question
    // words. "What's playing on TV?" leaves " on TV?", which fits the place pattern, so the result
    // is false.
    if (CalendarParsing::day(text, QDateTime::currentDateTime()) || SpokenTime::titleWords().matches(text))
        return false;
    // Swedish "i" is lower case; the English "I" is no preposition.
    static const Regex placePhrase(u"(?<!\\p{L})(?:(?i:im|in|ins|auf|bei|beim|at|on|från|på)|i)\\s+\\p{L}"_s);
    return !placePhrase.matches(text.mid(question.start + question.length));
}

QString notAvailable() {
    return Lang::t(u"Ich finde kein laufendes Musikprogramm."_s, u"I can't find a running music player."_s,
                   u"Jag hittar ingen musikspelare som körs."_s);
}

// Awaited after a skip has been sent, so the track is read once the change was requested. With no
// known track the line is returned alone.
QCoro::Task<QString> withTrack(QString line) {
    auto reading = nowText();
    const std::optional<QString> now = co_await reading;
    co_return now ? line + u" "_s + *now : line;
}

// Only the exact state "paused" gets a play command. Another state, or none at all, compares
// unequal and raises the player instead, and the answer then asks the user to start something
// there.
QCoro::Task<QString> resume(MusicPlayer& musicPlayer) {
    auto reading = musicPlayer.state();
    const std::optional<QString> state = co_await reading;
    if (state == u"paused"_s) {
        auto playing = musicPlayer.send(MusicPlayer::Control::play);
        co_await playing;
        co_return Lang::t(u"Musik läuft weiter."_s, u"Music resumed."_s, u"Musiken fortsätter."_s);
    }
    auto raising = musicPlayer.send(MusicPlayer::Control::raise);
    co_await raising;
    co_return Lang::t(u"Ich habe dein Musikprogramm geöffnet. Starte dort, was du hören möchtest."_s,
                      u"I've opened your music player. Start what you'd like to hear there."_s,
                      u"Jag har öppnat din musikspelare. Starta det du vill lyssna på där."_s);
}

// On success the answer uses the name the player returned, not the words the user typed. That name
// is escaped, so a character such as * in it shows as text instead of formatting the reply.
QCoro::Task<QString> playlist(MusicPlayer& musicPlayer, QString query) {
    const QString q = QString(query).remove(u'"');
    auto starting = musicPlayer.playPlaylist(q);
    const std::optional<QString> found = co_await starting;
    const QString name = MarkdownText::escaped(found.value_or(QString()));
    if (!found)
        co_return Lang::t(u"Ich finde keine Playlist „"_s + q + u"“ in deinem Musikprogramm."_s,
                          u"I can't find a playlist “"_s + q + u"” in your music player."_s,
                          u"Jag hittar ingen spellista ”"_s + q + u"” i din musikspelare."_s);
    co_return Lang::t(u"Ich spiele die Playlist „"_s + name + u"“ in deinem Musikprogramm."_s,
                      u"Playing the playlist “"_s + name + u"” in your music player."_s,
                      u"Jag spelar spellistan ”"_s + name + u"” i din musikspelare."_s);
}

// The answer is passed through unchanged. The skip commands hand in an empty one and build their
// reply afterwards with withTrack().
QCoro::Task<QString> control(MusicPlayer::Control control, QString answer) {
    auto sending = player().send(control);
    co_await sending;
    co_return answer;
}

}

QString Command::toString() const {
    switch (which) {
    case Case::pause: return u"pause"_s;
    case Case::next: return u"next"_s;
    case Case::previous: return u"previous"_s;
    case Case::nowPlaying: return u"nowPlaying"_s;
    case Case::play: return query ? u"play(Optional("_s + quotedLiteral(*query) + u"))"_s : u"play(nil)"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new case is added.
    return {};
}

// The reference is good until setPlayer() replaces the object behind it.
MusicPlayer& player() {
    if (!playerSlot())
        playerSlot() = std::make_unique<MprisMusicPlayer>();
    return *playerSlot();
}

// Destroys the previous player, so commands still waiting on it must have finished before the
// swap.
void setPlayer(std::unique_ptr<MusicPlayer> replacement) {
    playerSlot() = std::move(replacement);
}

// The order decides overlaps: "play next song" has to be caught as a skip before playQuery() would
// look for a playlist called "next song".
std::optional<Command> command(const QString& text) {
    static const Regex pauseWords(u"^(pause|pausier\\w*|stopp?|halt)\\b.*\\b(musik|lied|song)?|\\b(musik|lied|song)\\b.*\\b(pause"
                                   "|pausieren|stoppen|anhalten)\\b|^(stop|pause)( the)?( music)?$|^pausa( musiken)?$|^stoppa musiken$"_s);
    static const Regex nextWords(u"nächste[sn]? (lied|song|titel)|überspring|^(next|skip)( song| track)?$|next song|nästa (låt|spår)"
                                  "|hoppa över"_s);
    static const Regex previousWords(u"vorherige[sn]? (lied|song|titel)|letzte[sn]? (lied|song) nochmal|^previous( song| track)?$"
                                      "|previous song|förra låten|föregående"_s);
    static const Regex nowPlayingWords(u"was läuft( gerade)?|welches lied (ist|läuft)|what'?s playing|what song is this|vad spelas|vilken låt"_s,
                                        Regex::CaseInsensitive);
    static const Regex resumeWords(u"^(musik (an|weiter|abspielen)|weiter(spielen)?|play music|resume( music)?|spela musik|fortsätt)$"_s);
    const QString t = TextFold::trimmed(TextFold::lower(text), endPunctuation);
    // The first alternative accepts whatever follows an opening "pause" or "halt", so the length
    // limit is what keeps longer messages from pausing the music.
    if (Graphemes::count(t) <= 39 && pauseWords.matches(t))
        return Command{Case::pause};
    if (nextWords.matches(t))
        return Command{Case::next};
    if (previousWords.matches(t))
        return Command{Case::previous};
    // Matched on the original text, not on t: asksAboutPlayerNow() cuts at the match position and
    // tells Swedish "i" from English "I" by case. A question about another time or place ends here
    // and isn't tried as a play request.
    if (const std::optional<RegexMatch> question = nowPlayingWords.firstMatch(text))
        return asksAboutPlayerNow(text, *question) ? std::optional(Command{Case::nowPlaying}) : std::nullopt;
    if (resumeWords.matches(t))
        return Command::play();
    const std::optional<QString> query = playQuery(text);
    if (!query)
        return std::nullopt;
    return isGeneric(*query) ? Command::play() : Command::play(*query);
}

QCoro::Task<std::optional<QString>> nowText() {
    auto reading = player().currentTrack();
    const std::optional<MusicTrack> track = co_await reading;
    if (!track || track->title.isEmpty())
        co_return std::nullopt;
    QString text = u"**"_s + MarkdownText::escaped(track->title) + u"**"_s;
    if (!track->artist.isEmpty())
        text += u" – "_s + MarkdownText::escaped(track->artist);
    co_return text;
}

// Logged before the player is checked, so a command that finds no player is in the log too.
QCoro::Task<QString> run(Command command, ResearchLog& log) {
    log.add(u"Musik: "_s + command.toString());
    // Answered ahead of the availability check, so without a known track the reply is that nothing
    // is playing, not that no player was found.
    if (command.which == Case::nowPlaying) {
        auto reading = nowText();
        const std::optional<QString> now = co_await reading;
        co_return now ? Lang::t(u"Gerade läuft: "_s, u"Now playing: "_s, u"Spelas nu: "_s) + *now
                      : Lang::t(u"Gerade läuft nichts."_s, u"Nothing is playing."_s, u"Inget spelas just nu."_s);
    }
    auto checking = player().isAvailable();
    if (!co_await checking)
        co_return notAvailable();
    switch (command.which) {
    case Case::pause: {
        auto pausing = control(MusicPlayer::Control::pause,
                               Lang::t(u"Musik pausiert."_s, u"Music paused."_s, u"Musiken pausad."_s));
        co_return co_await pausing;
    }
    case Case::next: {
        auto skipping = control(MusicPlayer::Control::next, QString());
        co_await skipping;
        auto answering = withTrack(Lang::t(u"Nächstes Lied."_s, u"Next song."_s, u"Nästa låt."_s));
        co_return co_await answering;
    }
    case Case::previous: {
        auto skipping = control(MusicPlayer::Control::previous, QString());
        co_await skipping;
        auto answering = withTrack(Lang::t(u"Vorheriges Lied."_s, u"Previous song."_s, u"Förra låten."_s));
        co_return co_await answering;
    }
    case Case::play: {
        if (!command.query) {
            auto resuming = resume(player());
            co_return co_await resuming;
        }
        auto starting = playlist(player(), *command.query);
        co_return co_await starting;
    }
    // Already answered above; listed so that the switch names each enumerator.
    case Case::nowPlaying: break;
    }
    co_return QString();
}

}
