#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString routedAsAnswer =
    uR"({"structured": {"art": "antwort", "suchanfrage": "", "thema": "", "text": "", "zielsprache": ""}})"_s;

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The app as a process with a private home; the scripted model answers when a script is given.
class IntentCommandTest : public ::testing::Test {
protected:
    Outcome velmora(const QStringList& arguments, const std::optional<QString>& scriptItems, const QByteArray& input = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [variable, path] : {std::pair{u"HOME"_s, u"home"_s}, {u"XDG_DATA_HOME"_s, u"home/.local/share"_s},
                                             {u"XDG_CONFIG_HOME"_s, u"home/.config"_s},
                                             {u"XDG_CACHE_HOME"_s, u"home/.cache"_s}})
            environment.insert(variable, folder.path(path));
        environment.remove(u"VELMORA_MODEL"_s);
        environment.remove(u"VELMORA_LM_BACKEND"_s);
        if (scriptItems) {
            const QString script = folder.path(u"script.json"_s);
            folder.write(u"script.json"_s, (u"{\"items\": ["_s + *scriptItems + u"]}"_s).toUtf8());
            environment.insert(u"VELMORA_LM_BACKEND"_s, u"scripted"_s);
            environment.insert(u"VELMORA_LM_SCRIPT"_s, script);
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora"), arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    ScratchFolder folder;
};

}

TEST_F(IntentCommandTest, AskPrintsTheAnswerOfTheModel) {
    const Outcome run = velmora({u"ask"_s, u"Wie viel ist 2+2?"_s}, routedAsAnswer + u", {\"reply\": \"2 + 2 ist **4**.\"}"_s);

    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"2 + 2 ist 4.\n"_s);
}

TEST_F(IntentCommandTest, WithoutAModelItSaysWhyAndFails) {
    const Outcome run = velmora({u"ask"_s, u"Wie viel ist 2+2?"_s}, std::nullopt);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(u"(no model file"_s)) << run.err.toStdString();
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = velmora(c.arguments, u"{\"reply\": \"Wale leben im Meer.\"}"_s, c.input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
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
        {"a missing file", {u"translate"_s, u"/nicht/da.txt"_s}, {}, QString(), 2, u"velmora: cannot read /nicht/da.txt\n"_s},
        {"a refused job", {u"summarize"_s, u"-"_s}, "Ein Text.", u"{\"error\": \"guardrailViolation\"}"_s, 1,
         u"That didn't work.\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = velmora(c.arguments, c.script, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}
