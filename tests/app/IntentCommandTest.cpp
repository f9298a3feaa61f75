#include "support/LoaderLog.h"
#include "support/PdfBuilder.h"
#include "support/QtPrinters.h"
#include "support/PrivateHome.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPhotos.h"
#include "support/Word97File.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString routedAsAnswer =
    uR"({"structured": {"art": "antwort", "suchanfrage": "", "thema": "", "text": "", "zielsprache": ""}})"_s;
const QString velmoraProgram = QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora");

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The app as a process with a private home and no display; the scripted model answers when
// a script is given, else there is no model file at all.
class IntentCommandTest : public ::testing::Test {
protected:
    IntentCommandTest() {
        QDir().mkpath(folder.path(u"runtime"_s));
        QFile::setPermissions(folder.path(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~IntentCommandTest() override {
        if (instance.state() != QProcess::NotRunning) {
            instance.kill();
            instance.waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = PrivateHome::environment(folder);
        for (const auto& [variable, value] : variables.asKeyValueRange()) {
            if (value.isEmpty())
                environment.remove(variable);
            else
                environment.insert(variable, value);
        }
        return environment;
    }

    Outcome velmora(const QStringList& arguments, const std::optional<QString>& scriptItems, const QByteArray& input = {}) {
        QProcessEnvironment settings = environment();
        if (scriptItems) {
            folder.write(u"script.json"_s, (u"{\"items\": ["_s + *scriptItems + u"]}"_s).toUtf8());
            settings.insert(u"VELMORA_LM_BACKEND"_s, u"scripted"_s);
            settings.insert(u"VELMORA_LM_SCRIPT"_s, folder.path(u"script.json"_s));
            settings.insert(u"VELMORA_LM_CALLS"_s, folder.path(u"calls.jsonl"_s));
        }
        QProcess process;
        process.setProcessEnvironment(settings);
        process.start(velmoraProgram, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The app started by a shell that closed its standard input first (`velmora … <&-`).
    Outcome velmoraWithoutInput(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(u"/bin/sh"_s, QStringList{u"-c"_s, u"exec \"$0\" \"$@\" <&-"_s, velmoraProgram} + arguments);
        const bool finished = process.waitForFinished(30000);
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        EXPECT_TRUE(finished) << "still waiting for input that was closed";
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The interface language as a desktop sets it: by LANG alone.
    void setLocale(const QString& locale) {
        variables = {{u"LANG"_s, locale}, {u"LANGUAGE"_s, QString()}, {u"LC_ALL"_s, QString()}, {u"LC_MESSAGES"_s, QString()}};
    }

    // The window of an app already running for the same user, on a screen of its own.
    void startInstance() {
        QProcessEnvironment settings = environment();
        settings.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        instance.setProcessEnvironment(settings);
        instance.start(velmoraProgram, QStringList());
        const QString socket = folder.path(u"runtime/velmora/instance"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000)) << "the app did not start";
    }

    // What the scripted model was asked, one JSON line per request; empty when nothing.
    QString modelCalls() const {
        QFile calls(folder.path(u"calls.jsonl"_s));
        return calls.open(QIODevice::ReadOnly) ? QString::fromUtf8(calls.readAll()) : QString();
    }

    ScratchFolder folder;
    QProcess instance;
    // Set for the next runs; an empty value removes the variable.
    QHash<QString, QString> variables;
};

}

TEST_F(IntentCommandTest, AskPrintsTheAnswerOfTheModel) {
    const Outcome run = velmora({u"ask"_s, u"Wie viel ist 2+2?"_s}, routedAsAnswer + u", {\"reply\": \"2 + 2 ist **4**.\"}"_s);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"2 + 2 ist 4.\n"_s);
}


// An answer whose exchange did not reach the archive (a full or read-only data folder: here
// a folder where the journal belongs) is printed, and the command says so and fails.
TEST_F(IntentCommandTest, AskSaysWhenItsExchangeWasNotArchived) {
    QDir().mkpath(folder.path(u"home/.local/share/Velmora/context.journal/blocker"_s));
    const Outcome run = velmora({u"ask"_s, u"Wie viel ist 2+2?"_s}, routedAsAnswer + u", {\"reply\": \"2 + 2 ist **4**.\"}"_s);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, u"2 + 2 ist 4.\n"_s);
    EXPECT_TRUE(run.err.startsWith(u"velmora: The exchange was not archived. "_s)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"“context.journal”"_s)) << run.err.toStdString();
}

TEST_F(IntentCommandTest, SummarizeAndTranslateReadAFileOrStandardInput) {
    const QString file = folder.path(u"wale.txt"_s);
    folder.write(u"wale.txt"_s, "Wale sind Säugetiere, die im Meer leben.");
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray input;
        QString out;
    };
    const Case cases[] = {
        {"summarize a file", {u"summarize"_s, file}, {}, u"Wale leben im Meer.\n"_s},
        {"summarize standard input", {u"summarize"_s, u"-"_s}, "Wale sind Säugetiere.", u"Wale leben im Meer.\n"_s},
        {"translate to a language", {u"translate"_s, u"--to"_s, u"Schwedisch"_s, file}, {}, u"Wale leben im Meer.\n"_s},
        {"the language after the file", {u"translate"_s, file, u"--to"_s, u"Schwedisch"_s}, {}, u"Wale leben im Meer.\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = velmora(c.arguments, u"{\"reply\": \"Wale leben im Meer.\"}"_s, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
    }
}

// The writers of tables, PDFs and Word files need fonts: a document asked for on the command
// line is written and answered without a display, also where one is named but not there.
TEST_F(IntentCommandTest, ADocumentAskedForIsWrittenWithoutADisplay) {
    const QString table =
        uR"({"structured": {"titel": "Budget", "spalten": ["Posten", "Betrag"], "zeilen": [{"werte": ["Miete", "800"]},)"
        uR"( {"werte": ["Essen", "300"]}, {"werte": ["Strom", "60"]}]}})"_s;
    const QString document =
        uR"({"structured": {"titel": "Einkauf", "abschnitte": [{"ueberschrift": "Liste", "text": "Milch und Brot."}]}})"_s;
    struct Case {
        const char* question;
        QString script;
        QString out;
    };
    const Case cases[] = {
        {"Erstelle eine Tabelle: Miete 800, Essen 300, Strom 60", table, u"Budget\n"_s},
        {"Mach mir ein PDF: Einkaufsliste Milch, Brot", document, u"Einkauf\n\nListe\nMilch und Brot.\n"_s},
        {"Erstelle ein Word-Dokument über den Einkauf", document, u"Einkauf\n\nListe\nMilch und Brot.\n"_s},
    };
    for (const QString& display : {QString(), u":97"_s}) {
        variables = {{u"DISPLAY"_s, display}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.question) + " DISPLAY=" + display.toStdString());
            const Outcome run = velmora({u"ask"_s, QString::fromUtf8(c.question)}, c.script);
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out, c.out);
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
    }
}

TEST_F(IntentCommandTest, EmptyInputOrAFailedJobEndsWithAMessageAndAnErrorCode) {
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray input;
        QString script;
        int exitCode;
        QString err;
    };
    const Case cases[] = {
        {"a blank question", {u"ask"_s, u"  "_s}, {}, QString(), 2, u"velmora: ask needs a question\n"_s},
        {"empty standard input", {u"summarize"_s}, " \n", QString(), 2, u"velmora: summarize: the text is empty\n"_s},
        {"a missing file", {u"translate"_s, u"/nicht/da.txt"_s}, {}, QString(), 2,
         u"velmora: “da.txt” does not exist\n"_s},
        {"a refused job", {u"summarize"_s, u"-"_s}, "Ein Text.", u"{\"error\": \"guardrailViolation\"}"_s, 1,
         u"That didn't work. (The model's safety rules turned the request down.)\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = velmora(c.arguments, c.script, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Help, missing operands and refused files say what is wrong, in the interface language; a
// pipe among the files is refused at once instead of blocking the app.
TEST_F(IntentCommandTest, WrongUseIsExplainedInTheInterfaceLanguage) {
    QDir().mkpath(folder.path(u"Ablage"_s));
    folder.write(u"notiz.txt"_s, "Eine Notiz.");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(u"rohr"_s)).constData(), 0600), 0);
    struct Case {
        const char* language;
        QStringList arguments;
        int exitCode;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {"en", {u"ask"_s, u"--help"_s}, 0, u"Usage: velmora [velmora:URL]\n"_s, QString()},
        {"sv", {u"summarize"_s, u"-h"_s}, 0, u"Användning: velmora [velmora:URL]\n"_s, QString()},
        {"en", {u"summarize"_s, folder.path(u"Ablage"_s)}, 2, QString(),
         u"velmora: “Ablage” is a folder; please attach the files in it one by one\n"_s},
        {"en", {u"--summarize"_s}, 2, QString(),
         u"velmora: --summarize needs files, or - for text from standard input\nUsage: velmora"_s},
        {"sv", {u"--send"_s}, 2, QString(), u"velmora: --send behöver filer, eller - för text från standard in\nAnvändning: velmora"_s},
        {"en", {u"--send"_s, folder.path(u"rohr"_s), folder.path(u"notiz.txt"_s)}, 2, QString(),
         u"velmora: “rohr” is not a file but something like a pipe or a device\n"_s},
        {"sv", {u"--send"_s, u"/bin/ls"_s}, 2, QString(),
         u"velmora: ”ls”: den här sortens fil kan jag inte läsa; jag läser text-, PDF-, Word-, OpenDocument-text-, "
         u"RTF-, CSV- och bildfiler\n"_s},
        {"de", {u"translate"_s, u"/nicht/da.txt"_s}, 2, QString(), u"velmora: »da.txt« gibt es nicht.\n"_s},
        {"sv", {u"translate"_s, u"/nicht/da.txt"_s}, 2, QString(), u"velmora: ”da.txt” finns inte\n"_s},
        {"de", {u"summarise"_s, u"notiz.txt"_s}, 2, QString(),
         u"velmora: unbekannter Befehl „summarise“\nAufruf: velmora [velmora:URL]\n        velmora ask \"FRAGE\"\n"_s},
        {"de", {u"ask"_s, u" "_s}, 2, QString(), u"velmora: ask braucht eine Frage.\n"_s},
        {"en", {u"translate"_s, u"--from"_s, u"Deutsch"_s, u"notiz.txt"_s}, 2, QString(),
         u"velmora: unknown option “--from”\nUsage: velmora"_s},
        {"sv", {u"summarize"_s, u"--to"_s, u"Schwedisch"_s, u"notiz.txt"_s}, 2, QString(),
         u"velmora: okänt alternativ ”--to”\nAnvändning: velmora [velmora:URL]\n            velmora ask \"FRÅGA\"\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + " in " + c.language);
        variables.insert(u"LANGUAGE"_s, QString::fromLatin1(c.language));
        const Outcome run = velmora(c.arguments, u"{\"reply\": \"Kurz gesagt.\"}"_s);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.startsWith(c.out) && (c.out.isEmpty() == run.out.isEmpty())) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.err) && (c.err.isEmpty() == run.err.isEmpty())) << run.err.toStdString();
        EXPECT_TRUE(modelCalls().isEmpty());
    }
}

// A closed standard input reads as empty; the app must not wait on the descriptor Qt took.
TEST_F(IntentCommandTest, ClosedStandardInputIsEmptyInput) {
    struct Case {
        QStringList arguments;
        QString err;
    };
    const Case cases[] = {
        {{u"summarize"_s, u"-"_s}, u"velmora: summarize: the text is empty\n"_s},
        {{u"translate"_s, u"-"_s}, u"velmora: translate: the text is empty\n"_s},
        {{u"summarize"_s}, u"velmora: summarize: the text is empty\n"_s},
        {{u"--send"_s, u"-"_s}, u"velmora: --send: the text is empty\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome run = velmoraWithoutInput(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Standard input is named as such, not by the private file it is read through.
TEST_F(IntentCommandTest, BinaryStandardInputIsRefusedAsStandardInput) {
    const QByteArray program = QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24).repeated(40);
    struct Case {
        const char* language;
        QString err;
    };
    const Case cases[] = {
        {"de", u"velmora: Die Standardeingabe: Diese Art von Datei kann ich nicht lesen. Lesen kann ich Text-, PDF-, "
               u"Word-, OpenDocument-Text-, RTF-, CSV- und Bilddateien.\n"_s},
        {"en", u"velmora: standard input: I can't read this kind of file; I read text, PDF, Word, OpenDocument text, "
               u"RTF, CSV and picture files\n"_s},
        {"sv", u"velmora: standard in: den här sortens fil kan jag inte läsa; jag läser text-, PDF-, Word-, "
               u"OpenDocument-text-, RTF-, CSV- och bildfiler\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        variables.insert(u"LANGUAGE"_s, QString::fromLatin1(c.language));
        const Outcome run = velmora({u"summarize"_s, u"-"_s}, u"{\"reply\": \"Kurz gesagt.\"}"_s, program);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(modelCalls().isEmpty());
    }
}

// The help is our own, in the language the desktop's locale names, placeholders included;
// the smoke test's option is accepted but not offered.
TEST_F(IntentCommandTest, HelpFollowsTheInterfaceLanguage) {
    struct Case {
        const char* locale;
        QString usage;
        QStringList words;
        QStringList foreignWords;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", u"Aufruf: velmora [velmora:URL]\n        velmora ask \"FRAGE\"\n"_s,
         {u"velmora summarize [DATEI|-]"_s, u"--to SPRACHE"_s, u"zeigt diese Hilfe"_s, u"Rückgabewert"_s},
         {u"Usage"_s, u"QUESTION"_s, u"FILE"_s, u"LANGUAGE"_s, u"Options"_s, u"Displays"_s}},
        {"en_GB.UTF-8", u"Usage: velmora [velmora:URL]\n       velmora ask \"QUESTION\"\n"_s,
         {u"velmora summarize [FILE|-]"_s, u"--to LANGUAGE"_s, u"shows this help"_s, u"Exit code"_s},
         {u"Aufruf"_s, u"FRAGE"_s, u"Options"_s, u"Displays"_s}},
        {"sv_SE.UTF-8", u"Användning: velmora [velmora:URL]\n            velmora ask \"FRÅGA\"\n"_s,
         {u"velmora summarize [FIL|-]"_s, u"--to SPRÅK"_s, u"visar den här hjälpen"_s, u"Slutkod"_s},
         {u"Usage"_s, u"QUESTION"_s, u"FILE"_s, u"LANGUAGE"_s, u"Options"_s, u"Displays"_s}},
    };
    for (const Case& c : cases) {
        for (const QStringList& arguments : {QStringList{u"--help"_s}, QStringList{u"-h"_s}, QStringList{u"ask"_s, u"--help"_s}}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString() + " in " + c.locale);
            setLocale(QString::fromLatin1(c.locale));
            const Outcome run = velmora(arguments, std::nullopt);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            EXPECT_TRUE(run.out.startsWith(c.usage)) << run.out.toStdString();
            for (const QString& word : c.words)
                EXPECT_TRUE(run.out.contains(word)) << word.toStdString();
            for (const QString& word : c.foreignWords + QStringList{u"quit-after-start"_s})
                EXPECT_FALSE(run.out.contains(word)) << word.toStdString();
        }
    }
}

// antiword refuses UTF-8 output when the locale LANG names is not installed.
TEST_F(IntentCommandTest, AWordDocumentIsReadUnderALocaleThatIsNotInstalled) {
    folder.write(u"wale.doc"_s, Word97File::withText(u"Die Wale singen im Nordmeer ihre langen Lieder."_s));
    variables = {{u"LANG"_s, u"xx_XX.UTF-8"_s}, {u"LC_ALL"_s, QString()}, {u"LC_CTYPE"_s, QString()}};

    const Outcome run = velmora({u"summarize"_s, folder.path(u"wale.doc"_s)}, u"{\"reply\": \"Kurz gesagt.\"}"_s);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"Kurz gesagt.\n"_s);
    EXPECT_TRUE(modelCalls().contains(u"Die Wale singen im Nordmeer ihre langen Lieder."_s)) << modelCalls().left(600).toStdString();
}

// In the window the photos are a grid under the answer; in a terminal they are named.
TEST_F(IntentCommandTest, PhotosAreListedByNameAndDate) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime older(now.date().addDays(-3), QTime(9, 41));
    const QDateTime newer(now.date().addDays(-1), QTime(18, 5));
    TestPhotos::writeJpeg(folder.path(u"home/Pictures/Urlaub/strand.jpg"_s), older);
    TestPhotos::writeJpeg(folder.path(u"home/Pictures/katze.jpg"_s), newer);

    const Outcome run = velmora({u"ask"_s, u"Zeig mir meine Fotos"_s}, std::nullopt);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"2 photos from the last 7 days:\n"_s
                       u"- katze.jpg, "_s + newer.toString(u"dd/MM/yyyy, HH:mm"_s) + u"\n"_s
                       u"- Urlaub/strand.jpg, "_s + older.toString(u"dd/MM/yyyy, HH:mm"_s) + u"\n"_s);
}

// What a new user meets on the command line, the same whether the app's window runs or not.
class CommandLineTable : public IntentCommandTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            startInstance();
    }
};

TEST_P(CommandLineTable, AQuestionThatNeedsNoModelIsAnsweredWithoutOne) {
    const Outcome run = velmora({u"ask"_s, u"How many steps did I walk today?"_s}, std::nullopt);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"I have no access to health data on this computer.\n"_s);
}

TEST_P(CommandLineTable, AQuestionForTheModelWithoutOneFailsWithTheReason) {
    const Outcome run = velmora({u"ask"_s, u"What is the capital of Germany?"_s}, std::nullopt);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, u"The local model isn't available right now. (The local language model is not available: no "
                       u"model file found.)\n"_s);
}

TEST_P(CommandLineTable, DocumentsAreSummarisedFromTheirTextNotTheirBytes) {
    folder.write(u"brief.pdf"_s, PdfBuilder().addTextPage({u"Die Wale singen im Nordmeer ihre langen Lieder."_s}).build());
    QFile::copy(TestEnvironment::fixturePath(u"documents/lovely.docx"_s), folder.path(u"lovely.docx"_s));
    struct Case {
        QString file;
        QString text;
        bool piped;
    };
    // Piped in, a Word file has no name, and content sniffing alone calls it a zip archive.
    const Case cases[] = {{u"brief.pdf"_s, u"Die Wale singen im Nordmeer"_s, false},
                          {u"lovely.docx"_s, u"I love word documents. They are lovely."_s, false},
                          {u"brief.pdf"_s, u"Die Wale singen im Nordmeer"_s, true},
                          {u"lovely.docx"_s, u"I love word documents. They are lovely."_s, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.piped ? " piped" : ""));
        QFile::remove(folder.path(u"calls.jsonl"_s));
        QFile file(folder.path(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const Outcome run = c.piped ? velmora({u"summarize"_s, u"-"_s}, u"{\"reply\": \"Kurz gesagt.\"}"_s, file.readAll())
                                    : velmora({u"summarize"_s, folder.path(c.file)}, u"{\"reply\": \"Kurz gesagt.\"}"_s);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, u"Kurz gesagt.\n"_s);
        EXPECT_TRUE(modelCalls().contains(c.text)) << modelCalls().left(600).toStdString();
        EXPECT_FALSE(modelCalls().contains(u"PK\\u0003"_s) || modelCalls().contains(u"%PDF"_s));
    }
}

TEST_P(CommandLineTable, BinaryFilesAndUnknownWordsAreRefusedAsWrongUse) {
    folder.write(u"daten.bin"_s, QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24).repeated(40));
    struct Case {
        const char* name;
        QStringList arguments;
        QString err;
    };
    const Case cases[] = {
        {"a binary file", {u"summarize"_s, folder.path(u"daten.bin"_s)},
         u"velmora: “daten.bin”: I can't read this kind of file; I read text, PDF, Word, OpenDocument text, RTF, CSV "
         u"and picture files\n"_s},
        {"a misspelt command", {u"summarise"_s, u"notes.txt"_s}, u"velmora: unknown command “summarise”\nUsage: velmora"_s},
        {"an unknown option", {u"--bogus"_s}, u"velmora: unknown option “--bogus”\nUsage: velmora"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = velmora(c.arguments, u"{\"reply\": \"Kurz gesagt.\"}"_s);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        EXPECT_TRUE(modelCalls().isEmpty());
    }
}

TEST_P(CommandLineTable, AnEmptyAnswerOfTheModelIsAFailure) {
    const Outcome run = velmora({u"translate"_s, u"-"_s}, u"{\"reply\": \"\"}"_s, "Guten Morgen");

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, u"That didn't work. (The model's answer could not be read.)\n"_s);
}

// An empty text is refused before it reaches the app, where it would fill the input with
// nothing, and so are a program's bytes, which would fill it with garbage.
TEST_P(CommandLineTable, AnEmptyOrBinaryTextIsNotHandedOver) {
    QFile program(u"/usr/bin/ls"_s);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    struct Case {
        QStringList arguments;
        QByteArray input;
        QString err;
    };
    const Case cases[] = {
        {{u"--send"_s, u"-"_s}, program.read(2000),
         u"velmora: standard input: I can't read this kind of file; I read text, PDF, Word, OpenDocument text, RTF, CSV "
         u"and picture files\n"_s},
        {{u"--send"_s, u"-"_s}, {}, u"velmora: --send: the text is empty\n"_s},
        {{u"--send"_s, u"-"_s}, " \n\t\n", u"velmora: --send: the text is empty\n"_s},
        {{u"--summarize"_s, u"-"_s}, "\n", u"velmora: --summarize: the text is empty\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome run = velmora(c.arguments, std::nullopt, c.input);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutARunningApp, CommandLineTable, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AppRunning" : "NoApp");
                         });

// Endless input, as a file or on standard input, is read up to the attachment cap and no further.
TEST_F(IntentCommandTest, EndlessInputIsRefusedAtTheCap) {
    struct Case {
        const char* name;
        QStringList arguments;
        QString standardInput;
        QString err;
    };
    const Case cases[] = {
        {"a device", {u"summarize"_s, u"/dev/zero"_s}, QString(), u"velmora: “zero” is not a file"_s},
        {"standard input", {u"summarize"_s}, u"/dev/zero"_s, u"velmora: standard input is too large"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.setProcessEnvironment(environment());
        if (!c.standardInput.isEmpty())
            process.setStandardInputFile(c.standardInput);
        process.start(velmoraProgram, c.arguments);
        if (c.standardInput.isEmpty())
            process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(err.startsWith(c.err)) << err.toStdString();
    }
}

// A document without text is refused alike by every form that works on it, with exit code 2:
// the service forms hand nothing over for it.
TEST_F(IntentCommandTest, ADocumentWithoutTextIsRefusedByEveryForm) {
    folder.write(u"leer.pdf"_s, PdfBuilder().addPage({}).build());
    const QString refused =
        u"velmora: “leer.pdf” contains no readable text (perhaps a scanned PDF – attaching it as a picture helps)\n"_s;
    startInstance();
    for (const char* form : {"summarize", "translate", "--summarize", "--translate"}) {
        SCOPED_TRACE(form);
        const Outcome run = velmora({QString::fromLatin1(form), folder.path(u"leer.pdf"_s)}, u"{\"reply\": \"Kurz.\"}"_s);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, refused);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Poppler reports an operator it does not know on standard error and reads on; the terminal
// keeps only the answer.
TEST_F(IntentCommandTest, WhatLibrariesSayOnTheWayStaysOffTheTerminal) {
    QByteArray pdf = PdfBuilder().addTextPage({u"Wale sind Saeugetiere, die im Meer leben."_s}).build();
    ASSERT_TRUE(pdf.contains(" Tj T*\nET"));
    // As long as the line break it replaces, so the stream keeps its length.
    pdf.replace(" Tj T*\nET", " Tj Zz\nET");
    folder.write(u"wale.pdf"_s, pdf);

    const Outcome run = velmora({u"summarize"_s, folder.path(u"wale.pdf"_s)}, u"{\"reply\": \"Wale leben im Meer.\"}"_s);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, u"Wale leben im Meer.\n"_s);
    EXPECT_EQ(run.err, QString());
}

// The optional parts (text recognition, mail, the scanner, speech and its recognition, photo
// metadata, the Word writer's zip library) are modules loaded on first
// use: summarising a text PDF loads none of them, nor their libraries.
// A command-line process maps what its command uses: none of the optional parts, nor the
// window's libraries (Qt Widgets, Qt Svg, Qt's X11 platform and the X extensions it needs),
// nor Qt Network with the Kerberos libraries it brings, nor libical but to read a calendar,
// nor Poppler with NSS, the image codecs, fonts and colour management but to read a PDF, nor
// ever Poppler's Qt library: pages are drawn by a program of their own. Nor Qt Gui with the
// display's, GL, font and image libraries it needs: only drawing a document or picture does.
TEST_F(IntentCommandTest, ACommandLineProcessLoadsNeitherOptionalPartsNorTheWindow) {
    folder.write(u"wale.pdf"_s, PdfBuilder()
                                    .addTextPage({u"Wale sind Säugetiere, die im Meer leben."_s})
                                    .addTextPage({u"Sie atmen Luft und singen lange Lieder."_s})
                                    .build());
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(u"yyyyMMdd"_s).toLatin1();
    QDir().mkpath(folder.path(u"home/.local/share/calendars/privat"_s));
    folder.write(u"home/.local/share/calendars/privat/zahnarzt.ics"_s,
                 "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:zahnarzt\r\n"
                 "DTSTAMP:20261201T080000Z\r\nDTSTART:" + tomorrow + "T100000\r\nDTEND:" + tomorrow +
                 "T110000\r\nSUMMARY:Zahnarzt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // What reading a PDF maps: the PDF module, Poppler, and what only Poppler needs.
    const QStringList pdfLibraries{u"velmora-pdf.so"_s, u"libpoppler.so"_s, u"libnss3"_s, u"libsmime3"_s, u"libnspr4"_s,
                                   u"libnssutil3"_s, u"libplc4"_s, u"libplds4"_s, u"liblcms2"_s, u"libjpeg"_s,
                                   u"libopenjp2"_s, u"libtiff"_s, u"libwebp"_s, u"libLerc"_s, u"libjbig"_s,
                                   u"libdeflate"_s, u"libfontconfig"_s, u"libfreetype"_s, u"libpng"_s, u"libexpat"_s,
                                   u"libbrotli"_s};
    const QString reply = u"{\"reply\": \"Wale leben im Meer.\"}"_s;
    // What drawing a document maps: the drawing module, Qt Gui and what only Qt Gui needs.
    const QStringList drawingLibraries{u"velmora-drawing.so"_s, u"libQt6Gui"_s, u"libX11"_s, u"libxcb"_s, u"libxkbcommon"_s,
                                       u"libGL"_s, u"libEGL"_s, u"libOpenGL"_s, u"libfontconfig"_s, u"libfreetype"_s,
                                       u"libharfbuzz"_s, u"libgraphite2"_s, u"libpng"_s, u"libexpat"_s, u"libbrotli"_s};
    const QString document =
        uR"({"structured": {"titel": "Einkauf", "abschnitte": [{"ueberschrift": "Liste", "text": "Milch"}]}})"_s;
    struct Case {
        QString name;
        QStringList arguments;
        QString script;
        QString out;           // what it holds
        QStringList expected;  // what the command maps
        QStringList allowed;   // what it may map beside them, of what the others must not
    };
    const Case cases[] = {
        {u"summarize"_s, {u"summarize"_s, folder.path(u"wale.pdf"_s)}, reply, u"Wale leben im Meer.\n"_s,
         {u"velmora-pdf.so"_s, u"libpoppler.so"_s}, pdfLibraries},
        {u"version"_s, {u"--version"_s}, reply, u"Velmora " VELMORA_VERSION "\n"_s, {}, {}},
        {u"calendar"_s, {u"ask"_s, u"Was habe ich morgen vor?"_s}, reply, u"Zahnarzt"_s,
         {u"velmora-calendar.so"_s, u"libical.so"_s}, {u"velmora-calendar.so"_s, u"libical"_s}},
        {u"document"_s, {u"ask"_s, u"Mach mir ein PDF: Einkaufsliste Milch"_s}, document, u"Einkauf"_s,
         {u"velmora-drawing.so"_s, u"libQt6Gui.so"_s}, drawingLibraries},
    };
    const QStringList unwanted =
        QStringList{u"velmora-"_s, u"libzip"_s, u"libtesseract"_s, u"liblept"_s, u"libgmime"_s, u"libsane"_s,
                    u"libespeak-ng"_s, u"libpocketsphinx"_s, u"libsphinxbase"_s, u"libexiv2"_s, u"libQt6Multimedia"_s,
                    u"libpulse"_s, u"libsndfile"_s, u"libQt6Widgets"_s, u"libQt6Svg"_s, u"libQt6XcbQpa"_s, u"libxcb-"_s,
                    u"libxkbcommon-x11"_s, u"libQt6Network"_s, u"libQCoro6Network"_s, u"libgssapi_krb5"_s, u"libkrb5"_s,
                    u"libproxy"_s, u"libical"_s, u"libcrypto"_s, u"libpoppler-qt6"_s} +
        pdfLibraries + drawingLibraries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString log = folder.path(u"loader-"_s + c.name);
        variables = {{u"LD_DEBUG"_s, u"files"_s}, {u"LD_DEBUG_OUTPUT"_s, log}};

        const Outcome run = velmora(c.arguments, c.script);

        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.out)) << run.out.toStdString();
        const QStringList loaded = LoaderLog::mappedLibraries(log);
        ASSERT_FALSE(loaded.filter(u"libQt6Core.so"_s).isEmpty()) << "the loader listed no libraries";
        for (const QString& library : c.expected)
            EXPECT_FALSE(loaded.filter(library).isEmpty()) << library.toStdString();
        for (const QString& name : unwanted) {
            QStringList found = loaded.filter(name);
            found.removeIf([&](const QString& library) {
                return std::any_of(c.allowed.begin(), c.allowed.end(),
                                   [&](const QString& allowed) { return library.contains(allowed); });
            });
            EXPECT_EQ(found, QStringList()) << name.toStdString();
        }
    }
}

// A Word document asked for loads the zip module and its library; without the module beside
// the app (nor installed) the Word file is not written, and the answer and its PDF still come.
TEST_F(IntentCommandTest, AWordDocumentLoadsTheZipModuleAndWithoutItTheAnswerStands) {
    const QString document =
        uR"({"structured": {"titel": "Einkauf", "abschnitte": [{"ueberschrift": "Liste", "text": "Milch und Brot."}]}})"_s;
    const QString bare = folder.path(u"bare"_s);
    QDir().mkpath(bare);
    ASSERT_TRUE(QFile::copy(velmoraProgram, bare + u"/velmora"_s));
    // What writes documents stays beside it: only the zip module is missing.
    const QString drawing = QFileInfo(velmoraProgram).absolutePath() + u"/velmora-drawing.so"_s;
    ASSERT_TRUE(QFile::copy(drawing, bare + u"/velmora-drawing.so"_s));
    struct Case {
        QString name;
        QString program;
        bool zipLoaded;
    };
    const Case cases[] = {
        {u"with-modules"_s, velmoraProgram, true},
        {u"bare"_s, bare + u"/velmora"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString log = folder.path(u"loader-"_s + c.name);
        folder.write(u"script.json"_s, (u"{\"items\": ["_s + document + u"]}"_s).toUtf8());
        QProcessEnvironment settings = environment();
        settings.insert(u"VELMORA_LM_BACKEND"_s, u"scripted"_s);
        settings.insert(u"VELMORA_LM_SCRIPT"_s, folder.path(u"script.json"_s));
        settings.insert(u"LD_DEBUG"_s, u"files"_s);
        settings.insert(u"LD_DEBUG_OUTPUT"_s, log);
        QProcess process;
        process.setProcessEnvironment(settings);
        process.start(c.program, {u"ask"_s, u"Erstelle ein Word-Dokument über den Einkauf"_s});
        ASSERT_TRUE(process.waitForFinished(60000));

        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), u"Einkauf\n\nListe\nMilch und Brot.\n"_s);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
        const QStringList loaded = LoaderLog::mappedLibraries(log);
        EXPECT_EQ(!loaded.filter(u"velmora-zip.so"_s).isEmpty(), c.zipLoaded) << loaded.join(u' ').toStdString();
        EXPECT_EQ(!loaded.filter(u"libzip.so"_s).isEmpty(), c.zipLoaded) << loaded.join(u' ').toStdString();
    }
}

// A library put in front of every process (an allocator, a tracer) still gets the PDF module's
// calls, though the module otherwise looks its symbols up among its own libraries first.
TEST_F(IntentCommandTest, APreloadedLibraryGetsThePdfLibrarysCalls) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's runtime must come before any preloaded library";
#endif
    const QString preload = u"/usr/lib/x86_64-linux-gnu/libc_malloc_debug.so.0"_s;
    if (!QFileInfo::exists(preload))
        GTEST_SKIP() << "no glibc malloc debug library to preload";
    folder.write(u"wale.pdf"_s, PdfBuilder().addTextPage({u"Wale sind Säugetiere, die im Meer leben."_s}).build());
    const QString log = folder.path(u"bindings"_s);
    variables = {{u"LD_PRELOAD"_s, preload}, {u"LD_DEBUG"_s, u"bindings"_s}, {u"LD_DEBUG_OUTPUT"_s, log}};

    const Outcome run = velmora({u"summarize"_s, folder.path(u"wale.pdf"_s)}, u"{\"reply\": \"Wale leben im Meer.\"}"_s);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList popplersMalloc;
    for (const QFileInfo& file : QDir(folder.path()).entryInfoList({u"bindings.*"_s}, QDir::Files)) {
        QFile lines(file.filePath());
        ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(lines.readAll()).split(u'\n')) {
            if (line.contains(u"file="_s) || !line.contains(u"libpoppler.so"_s) || !line.contains(u"`malloc'"_s))
                continue;
            popplersMalloc.append(line.section(u" to "_s, 1).section(u' ', 0, 0));
        }
    }
    ASSERT_FALSE(popplersMalloc.isEmpty()) << "Poppler bound no malloc";
    for (const QString& target : popplersMalloc)
        EXPECT_EQ(QFileInfo(target).fileName(), QFileInfo(preload).fileName());
}

// PDFs are read by a module of their own. Without it beside the app (nor installed) a PDF cannot
// be read: the command says so and ends, without a crash; a text file is still read.
TEST_F(IntentCommandTest, WithoutThePdfModuleAPdfCannotBeReadAndATextStillCan) {
    folder.write(u"wale.pdf"_s, PdfBuilder().addTextPage({u"Wale sind Säugetiere, die im Meer leben."_s}).build());
    folder.write(u"wale.txt"_s, "Wale sind Säugetiere, die im Meer leben.\n");
    const QString bare = folder.path(u"bare"_s);
    QDir().mkpath(bare);
    ASSERT_TRUE(QFile::copy(velmoraProgram, bare + u"/velmora"_s));
    struct Case {
        QString file;
        int exitCode;
        QString out;
    };
    const Case cases[] = {
        {u"wale.pdf"_s, 2, QString()},
        {u"wale.txt"_s, 0, u"Wale leben im Meer.\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        folder.write(u"script.json"_s, "{\"items\": [{\"reply\": \"Wale leben im Meer.\"}]}");
        QProcessEnvironment settings = environment();
        settings.insert(u"VELMORA_LM_BACKEND"_s, u"scripted"_s);
        settings.insert(u"VELMORA_LM_SCRIPT"_s, folder.path(u"script.json"_s));
        QProcess process;
        process.setProcessEnvironment(settings);
        process.start(bare + u"/velmora"_s, {u"summarize"_s, folder.path(c.file)});
        ASSERT_TRUE(process.waitForFinished(60000));

        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), c.out);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(err.contains(c.file), c.exitCode != 0) << err.toStdString();
    }
}

// The window's module missing, or a file of that name without its entry: the app says so and
// ends, without a window and without a crash.
TEST_F(IntentCommandTest, WithoutItsWindowModuleTheAppSaysSoAndEnds) {
    const QString programFolder = QFileInfo(velmoraProgram).absolutePath();
    struct Case {
        QString name;
        QString moduleCopiedAsWindow;  // empty: none
    };
    const Case cases[] = {
        {u"missing"_s, QString()},
        {u"without-entry"_s, u"velmora-speech.so"_s},
    };
    for (const Case& c : cases) {
        const QString bare = folder.path(c.name);
        QDir().mkpath(bare);
        ASSERT_TRUE(QFile::copy(programFolder + u"/velmora"_s, bare + u"/velmora"_s));
        if (!c.moduleCopiedAsWindow.isEmpty()) {
            ASSERT_TRUE(QFile::copy(programFolder + u"/"_s + c.moduleCopiedAsWindow, bare + u"/velmora-window.so"_s));
        }
        QProcessEnvironment settings = environment();
        settings.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        QProcess process;
        process.setProcessEnvironment(settings);
        process.start(bare + u"/velmora"_s, {u"--quit-after-start"_s});
        ASSERT_TRUE(process.waitForFinished(30000)) << c.name.toStdString();

        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.name.toStdString();
        EXPECT_EQ(process.exitCode(), 1) << c.name.toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
                  u"velmora: the window cannot open: its module velmora-window is missing or incomplete\n"_s)
            << c.name.toStdString();
        EXPECT_FALSE(QFile::exists(folder.path(u"runtime/velmora/instance"_s))) << c.name.toStdString();
    }
}

// Without its optional modules beside it (nor installed), the app reads a scanned page as it
// would without text recognition: it says the file holds no readable text, and nothing breaks.
// The PDF module stays beside it: without it no PDF is read at all.
TEST_F(IntentCommandTest, WithoutItsModulesAScannedPageIsRefusedAsWithoutText) {
    QImage page(1240, 1754, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(48);
        painter.setFont(font);
        painter.drawText(120, 300, u"Wale leben im Meer."_s);
    }
    folder.write(u"scan.pdf"_s, PdfBuilder().addScanPage(page).build());
    const QString scan = folder.path(u"scan.pdf"_s);
    const QString bare = folder.path(u"bare"_s);
    QDir().mkpath(bare);
    const QString programFolder = QFileInfo(velmoraProgram).absolutePath();
    for (const QString& program : {u"velmora"_s, u"velmora-render-page"_s, u"velmora-pdf.so"_s})
        ASSERT_TRUE(QFile::copy(programFolder + u"/"_s + program, bare + u"/"_s + program));

    const Outcome read = velmora({u"summarize"_s, scan}, u"{\"reply\": \"Wale leben im Meer.\"}"_s);
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(modelCalls().contains(u"Wale"_s)) << "the app with its modules recognises the page";

    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(bare + u"/velmora"_s, {u"summarize"_s, scan});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              u"velmora: “scan.pdf” contains no readable text (perhaps a scanned PDF – attaching it as a picture helps)\n"_s);
}

// Piped in, a Word 97 document is read as it is from its file.
TEST_F(IntentCommandTest, AWordDocumentOnStandardInputIsReadAsFromItsFile) {
    const QByteArray document = Word97File::withText(u"Die Wale singen im Nordmeer ihre langen Lieder."_s);

    const Outcome run = velmora({u"summarize"_s, u"-"_s}, u"{\"reply\": \"Kurz gesagt.\"}"_s, document);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"Kurz gesagt.\n"_s);
    EXPECT_TRUE(modelCalls().contains(u"Die Wale singen im Nordmeer ihre langen Lieder."_s)) << modelCalls().left(600).toStdString();
}
