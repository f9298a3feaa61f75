/*
 * Builds the command line's texts in German, English and Swedish and returns them as strings;
 * printing is left to the caller. Lang::t() takes the three versions in that order and picks one
 * at the moment of the call. usage() and help() share the translated placeholders, and help()
 * starts with the usage. Both kinds of refused input go through refusal(), which joins a subject
 * to a sentence chosen by the error's kind.
 */
#include "app/CommandLineText.h"

#include "documents/AttachmentLimits.h"
#include "documents/AttachmentLoadError.h"
#include "engine/Lang.h"
#include "platform/net/NetworkModule.h"

#include <QFileInfo>
#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace {

// The placeholders of the usage, as a reader of each language expects them.
struct Placeholders {
    QString question;
    QString file;
    QString language;
};

// Fills the fields by position: question, file, language. A new field must be added at the same
// place here.
Placeholders placeholders() {
    return {Lang::t(u"FRAGE"_s, u"QUESTION"_s, u"FRÅGA"_s), Lang::t(u"DATEI"_s, u"FILE"_s, u"FIL"_s),
            Lang::t(u"SPRACHE"_s, u"LANGUAGE"_s, u"SPRÅK"_s)};
}

// One form of the command in the help, and what it does.
struct HelpRow {
    // Without the program's name and without the leading blanks, which helpLine() adds.
    QString form;
    QString effect;
};

// Built on each call because the words depend on the interface language. The rows appear in the
// help in this order; commands and options stay the same in each language, and only the
// placeholders in them change.
QList<HelpRow> helpRows() {
    const Placeholders words = placeholders();
    // Starts with a blank so that it can follow a command directly: "summarize" becomes "summarize
    // [FILE|-]" in English.
    const QString file = u" ["_s + words.file + u"|-]"_s;
    return {
        {u"velmora:URL"_s, Lang::t(u"öffnet die App an einem velmora:-Link, etwa velmora://ask"_s,
                                   u"opens the app at a velmora: link, for example velmora://ask"_s,
                                   u"öppnar appen vid en velmora:-länk, till exempel velmora://ask"_s)},
        {u"ask \""_s + words.question + u'"',
         Lang::t(u"beantwortet die Frage wie im Chat"_s, u"answers the question as the chat does"_s,
                 u"besvarar frågan som chatten gör"_s)},
        {u"summarize"_s + file, Lang::t(u"fasst die Datei zusammen, mit - oder ohne Datei die Standardeingabe"_s,
                                        u"summarizes the file or, with - or none, standard input"_s,
                                        u"sammanfattar filen eller, med - eller utan fil, standard in"_s)},
        {u"translate [--to "_s + words.language + u"]"_s + file,
         Lang::t(u"übersetzt in "_s + words.language + u" (deutscher Name, etwa Schwedisch), sonst ins Englische"_s,
                 u"translates into "_s + words.language + u" (its German name, for example Schwedisch), else into English"_s,
                 u"översätter till "_s + words.language + u" (dess tyska namn, till exempel Schwedisch), annars till engelska"_s)},
        {u"--summarize | --translate | --send "_s + words.file + u"…|-"_s,
         Lang::t(u"legt die Dateien, mit - den Text der Standardeingabe, in die Eingabe der laufenden App; dort warten sie aufs Senden"_s,
                 u"puts the files, or with - the text from standard input, into the running app's input, where they wait to be sent"_s,
                 u"lägger filerna, eller med - texten från standard in, i den körande appens inmatning, där de väntar på att skickas"_s)},
        {u"-h, --help"_s, Lang::t(u"zeigt diese Hilfe"_s, u"shows this help"_s, u"visar den här hjälpen"_s)},
        {u"-v, --version"_s, Lang::t(u"zeigt die Version"_s, u"shows the version"_s, u"visar versionen"_s)},
    };
}

constexpr qsizetype lineWidth = 80;
// Counts the two blanks before the form as well. The effects get the remaining 80 - 26 = 54
// characters of each line.
constexpr qsizetype formColumn = 26;

// The words of `text` in lines no longer than `width`, where a word allows it.
QStringList wrapped(const QString& text, qsizetype width) {
    // Begins with one empty line, so last() is valid from the first word on and an empty text
    // still gives one line.
    QStringList lines{QString()};
    for (const QString& word : text.split(u' ')) {
        // The 1 is the blank before the word. With width 10, "shows this" fits exactly (5 + 1 +
        // 4), and "help" then starts a new line. A word longer than the width is not cut but gets
        // a line of its own that runs over; the first condition keeps an empty line from being
        // left above it.
        if (!lines.last().isEmpty() && lines.last().size() + 1 + word.size() > width)
            lines.append(QString());
        lines.last() += (lines.last().isEmpty() ? QString() : u" "_s) + word;
    }
    return lines;
}

QString helpLine(const HelpRow& row) {
    const QString form = u"  "_s + row.form;
    const QString indent(formColumn, u' ');
    // The indent goes in after each line break only, so continuation lines stand under the first
    // line of the effect, whose own position is settled below.
    const QString effect = wrapped(row.effect, lineWidth - formColumn).join(u'\n' + indent);
    // Strictly shorter, so at least one blank separates form and effect. "  -v, --version" has 15
    // characters and gets 11 blanks; the English translate form has 36 and stands on a line of its
    // own, with the effect indented below it.
    if (form.size() < formColumn)
        return form.leftJustified(formColumn) + effect;
    return form + u'\n' + indent + effect;
}

// Who or what a refusal is about, in each language.
struct Subject {
    // All three languages are held side by side because the choice falls later, when Lang::t()
    // gets the finished sentences.
    QString de;
    QString en;
    QString sv;
};

// Each language has its own quotation marks, and the name goes between them as it is.
Subject quotedName(const QString& name) {
    return {u"»"_s + name + u"«"_s, u"“"_s + name + u"”"_s, u"”"_s + name + u"”"_s};
}

// Set up before main() runs, which works because it holds all languages and does not ask for the
// current one. The German form has a capital because it opens the sentence; the English one is
// lower-case, as it can also stand in the middle of one.
const Subject standardInput{u"Die Standardeingabe"_s, u"standard input"_s, u"standard in"_s};

// Whole units of 1024 * 1024 bytes, rounded down: 2,621,440 bytes are 2.5 of them and give "2". A
// limit shown this way should be a whole number of them to read exactly.
QString megabytes(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

// The German sentences are the loader's own, word for word.
QString refusal(AttachmentLoadError::Case what, const Subject& s) {
    using Case = AttachmentLoadError::Case;
    // There is no default, so a compiler that checks switches over enums can report a new kind
    // that has no sentence yet. The German versions end with a full stop, the English and Swedish
    // ones do not.
    switch (what) {
    case Case::unreadable:
        return Lang::t(s.de + u" ließ sich nicht lesen."_s, s.en + u" could not be read"_s, s.sv + u" kunde inte läsas"_s);
    case Case::noText:
        // A scanned PDF may hold only pictures of its pages and no text to extract, which is why
        // the sentence suggests attaching it as a picture.
        return Lang::t(s.de + u" enthält keinen lesbaren Text (vielleicht ein eingescanntes PDF – als Bild anhängen hilft)."_s,
                       s.en + u" contains no readable text (perhaps a scanned PDF – attaching it as a picture helps)"_s,
                       s.sv + u" innehåller ingen läsbar text (kanske en inskannad PDF – att bifoga den som bild hjälper)"_s);
    case Case::unsupported:
        return Lang::t(s.de + u": Dieses Format kann ich nicht lesen. Tabellen bitte als CSV exportieren, Präsentationen als PDF."_s,
                       s.en + u": I can't read this format; please export tables as CSV and presentations as PDF"_s,
                       s.sv + u": det här formatet kan jag inte läsa; exportera tabeller som CSV och presentationer som PDF"_s);
    case Case::pagesUnreadable:
        return Lang::t(s.de + u": Diese Pages-Datei enthält keine lesbare Vorschau. Bitte in Pages über Ablage → Exportieren "
                              u"als Word oder PDF speichern."_s,
                       s.en + u": this Pages file holds no readable preview; please save it in Pages as Word or PDF with "
                              u"File → Export To"_s,
                       s.sv + u": den här Pages-filen har ingen läsbar förhandsvisning; spara den i Pages som Word eller PDF "
                              u"med Arkiv → Exportera till"_s);
    case Case::tooLarge: {
        // Taken from the constant in AttachmentLimits, so the number shown follows a change there.
        const QString limit = megabytes(AttachmentLimits::maxFileBytes);
        return Lang::t(s.de + u" ist zu groß zum Lesen (mehr als "_s + limit + u" MB)."_s,
                       s.en + u" is too large to read (more than "_s + limit + u" MB)"_s,
                       s.sv + u" är för stor att läsa (mer än "_s + limit + u" MB)"_s);
    }
    case Case::tableTooLarge: {
        // Tables have a limit of their own, apart from the general one for files above.
        const QString limit = megabytes(AttachmentLimits::maxTableBytes);
        return Lang::t(s.de + u" ist als Tabelle zu groß zum Lesen (mehr als "_s + limit + u" MB)."_s,
                       s.en + u" is too large to read as a table (more than "_s + limit + u" MB)"_s,
                       s.sv + u" är för stor att läsa som tabell (mer än "_s + limit + u" MB)"_s);
    }
    case Case::imageTooLarge: {
        // Already a number of megabytes, so it does not go through megabytes(). It concerns the
        // decoded picture, not the file: 10,000 by 10,000 pixels at four bytes each take about 381
        // MB, however small the compressed file is.
        const QString limit = QString::number(AttachmentLimits::maxImageMegabytes);
        return Lang::t(s.de + u" ist als Bild zu groß zum Lesen (braucht entpackt mehr als "_s + limit +
                           u" MB). Eine verkleinerte Kopie lässt sich anhängen."_s,
                       s.en + u" is too large to read as a picture (takes more than "_s + limit +
                           u" MB decoded); a reduced copy can be attached"_s,
                       s.sv + u" är för stor att läsa som bild (kräver mer än "_s + limit +
                           u" MB uppackad); en förminskad kopia går att bifoga"_s);
    }
    case Case::tooLong: {
        // count() gives the bare number without its unit, while the sentences say seconds. The
        // constant therefore has to stay in seconds; held in milliseconds, 30 seconds would read
        // as 30000.
        const QString limit = QString::number(AttachmentLimits::pdfTextBudget.count());
        return Lang::t(s.de + u" ist zu lang zum Lesen (mehr als "_s + limit + u" Sekunden)."_s,
                       s.en + u" takes too long to read (more than "_s + limit + u" seconds)"_s,
                       s.sv + u" tar för lång tid att läsa (mer än "_s + limit + u" sekunder)"_s);
    }
    case Case::missing:
        return Lang::t(s.de + u" gibt es nicht."_s, s.en + u" does not exist"_s, s.sv + u" finns inte"_s);
    case Case::notPermitted:
        // The one sentence here whose English version puts the subject in the middle, so a subject
        // must read well there too.
        return Lang::t(s.de + u" darf ich nicht lesen (keine Leseberechtigung)."_s,
                       u"I may not read "_s + s.en + u" (no read permission)"_s,
                       s.sv + u" får jag inte läsa (ingen läsbehörighet)"_s);
    case Case::notAFile:
        return Lang::t(s.de + u" ist keine Datei, sondern etwa eine Pipe oder ein Gerät."_s,
                       s.en + u" is not a file but something like a pipe or a device"_s,
                       s.sv + u" är ingen fil utan till exempel en pipe eller en enhet"_s);
    case Case::folder:
        return Lang::t(s.de + u" ist ein Ordner. Bitte die Dateien darin einzeln anhängen."_s,
                       s.en + u" is a folder; please attach the files in it one by one"_s,
                       s.sv + u" är en mapp; bifoga filerna i den en och en"_s);
    case Case::notText:
        return Lang::t(s.de + u": Diese Art von Datei kann ich nicht lesen. Lesen kann ich Text-, PDF-, Word-, "
                              u"OpenDocument-Text-, RTF-, CSV- und Bilddateien."_s,
                       s.en + u": I can't read this kind of file; I read text, PDF, Word, OpenDocument text, RTF, CSV "
                              u"and picture files"_s,
                       s.sv + u": den här sortens fil kan jag inte läsa; jag läser text-, PDF-, Word-, OpenDocument-text-, "
                              u"RTF-, CSV- och bildfiler"_s);
    case Case::recognitionUnavailable:
        // Names the helper program, since the cause lies in the installation and not in the file;
        // another file that needs recognition would meet the same obstacle.
        return Lang::t(s.de + u" ließ sich nicht lesen: Die Texterkennung ist nicht verfügbar (das Hilfsprogramm "
                              u"velmora-render-page fehlt oder funktioniert nicht). Velmora neu zu installieren hilft."_s,
                       s.en + u" could not be read: text recognition is not available (the helper program "
                              u"velmora-render-page is missing or does not work); reinstalling Velmora helps"_s,
                       s.sv + u" kunde inte läsas: textigenkänning är inte tillgänglig (hjälpprogrammet "
                              u"velmora-render-page saknas eller fungerar inte); att installera om Velmora hjälper"_s);
    }
    // Reached only by a value outside the cases above. The bare subject at least tells which input
    // was refused.
    return s.en;
}

}

namespace CommandLineText {

QString usage() {
    const Placeholders words = placeholders();
    const QString headline = Lang::t(u"Aufruf:"_s, u"Usage:"_s, u"Användning:"_s);
    // As wide as the headline and the blank after it, so the further forms line up under the first
    // "velmora": 7 blanks after "Usage:", 12 after "Användning:".
    const QString indent(headline.size() + 1, u' ');
    const QString file = u" ["_s + words.file + u"|-]"_s;
    // The forms are written out here and again in helpRows(), so a new or changed form needs both
    // places. The text ends without a line break, and help() relies on that when it adds its own
    // blank line.
    return headline + u" velmora [velmora:URL]\n"_s
           + indent + u"velmora ask \""_s + words.question + u"\"\n"_s
           + indent + u"velmora summarize"_s + file + u'\n'
           + indent + u"velmora translate [--to "_s + words.language + u"]"_s + file + u'\n'
           + indent + u"velmora --summarize "_s + words.file + u"… | --translate "_s + words.file + u"… | --send "_s
           + words.file + u"…|-\n"_s
           + indent + u"velmora --help | --version"_s;
}

QString help() {
    QString text = usage() + u"\n\n"_s
                   + Lang::t(u"Velmora, ein Chat-Assistent, der auf diesem Rechner läuft."_s,
                             u"Velmora, a chat assistant that runs on this computer."_s,
                             u"Velmora, en chattassistent som körs på den här datorn."_s)
                   + u"\n\n"_s;
    for (const HelpRow& row : helpRows())
        text += helpLine(row) + u'\n';
    // Each row has ended its own line, so this line break leaves a blank line before the closing
    // paragraph. That paragraph is not indented and uses the full 80 characters; it too ends
    // without a line break.
    return text + u'\n'
           + wrapped(Lang::t(u"Antworten kommen auf die Standardausgabe, Gründe auf die Standardfehlerausgabe. Rückgabewert 1: "
                     u"die Aufgabe ist gescheitert; 2: falscher Aufruf."_s,
                     u"Answers go to standard output, reasons to standard error. Exit code 1: the job failed; 2: wrong use."_s,
                     u"Svar går till standard ut, skäl till standard fel. Slutkod 1: jobbet misslyckades; 2: fel användning."_s),
                     lineWidth)
                 .join(u'\n');
}

// The option is repeated as given, in quotation marks that set it apart from the sentence.
QString unknownOption(const QString& option) {
    return Lang::t(u"unbekannte Option „"_s + option + u"“"_s, u"unknown option “"_s + option + u"”"_s,
                   u"okänt alternativ ”"_s + option + u"”"_s);
}

QString unknownCommand(const QString& word) {
    return Lang::t(u"unbekannter Befehl „"_s + word + u"“"_s, u"unknown command “"_s + word + u"”"_s,
                   u"okänt kommando ”"_s + word + u"”"_s);
}

// The command comes first and untranslated, so one prefix fits all three languages.
QString emptyText(const QString& command) {
    return Lang::t(command + u": Der Text ist leer."_s, command + u": the text is empty"_s, command + u": texten är tom"_s);
}

QString refusedFile(const AttachmentLoadError& error) {
    return refusal(error.kind(), quotedName(error.name()));
}

QString refusedStandardInput(const AttachmentLoadError& error) {
    // Only the kind of the error is used; its name is left out and the fixed subject takes its
    // place.
    return refusal(error.kind(), standardInput);
}

QString notHandedOver(SingleInstance::HandOver outcome, const QString& socket) {
    // The socket's path without its last part: "/a/b/c.sock" gives "/a/b". Only the refusal over a
    // foreign folder uses it; the one over a foreign listener names the socket itself.
    const QString folder = QFileInfo(socket).path();
    switch (outcome) {
    case SingleInstance::HandOver::foreignFolder:
        return Lang::t(u"Der Ordner "_s + folder + u" gehört einem anderen Benutzer oder ist für andere beschreibbar; "
                                                   u"die Anfrage wurde nicht übergeben."_s,
                       u"the folder "_s + folder + u" belongs to another user or others may write to it; the request "
                                                   u"was not handed over"_s,
                       u"mappen "_s + folder + u" tillhör en annan användare eller är skrivbar för andra; begäran "
                                               u"lämnades inte över"_s);
    case SingleInstance::HandOver::foreignListener:
        return Lang::t(u"Am Socket "_s + socket + u" lauscht ein Programm eines anderen Benutzers; die Anfrage wurde "
                                                  u"nicht übergeben."_s,
                       u"a program of another user listens on "_s + socket + u"; the request was not handed over"_s,
                       u"ett program som tillhör en annan användare lyssnar på "_s + socket
                           + u"; begäran lämnades inte över"_s);
    case SingleInstance::HandOver::moduleMissing: {
        const QString module = QString::fromLatin1(NetworkModule::name);
        return Lang::t(u"Die Anfrage kann nicht an das laufende Velmora übergeben werden: Das Modul "_s + module
                           + u" fehlt oder ist unvollständig."_s,
                       u"the request cannot be handed to the running Velmora: the module "_s + module
                           + u" is missing or incomplete"_s,
                       u"begäran kan inte lämnas över till Velmora som körs: modulen "_s + module
                           + u" saknas eller är ofullständig"_s);
    }
    // These have no sentence of their own and get the general one below. It says that the request
    // was not accepted, so callers should ask for a text only after a hand-over that did not
    // succeed.
    case SingleInstance::HandOver::notTaken:
    case SingleInstance::HandOver::appEnded:
    case SingleInstance::HandOver::taken:
        break;
    }
    return Lang::t(u"Velmora läuft, hat die Anfrage aber nicht angenommen."_s,
                   u"Velmora is running but did not take the request."_s, u"Velmora körs men tog inte emot begäran."_s);
}

// The caller supplies the module's name, which goes into the sentence untranslated, as in the
// hand-over text for a missing module.
QString windowMissing(const QString& module) {
    return Lang::t(u"Das Fenster kann nicht öffnen: Sein Modul "_s + module + u" fehlt oder ist unvollständig."_s,
                   u"the window cannot open: its module "_s + module + u" is missing or incomplete"_s,
                   u"fönstret kan inte öppnas: dess modul "_s + module + u" saknas eller är ofullständig"_s);
}

}
