/*
 * Exercises four ways of handling a text that is too long for one model call: splitting it into
 * chunks, picking the chunks that fit a question, summarising it section by section, and running a
 * job over its chunks. The first two are plain string functions and are compared with literal
 * results. The last two are coroutines, which the fixtures drive to their end with TestTasks::wait
 * while a callback records the progress. Replies are queued on the scripted model before the call
 * and are handed out in that order.
 */
#include "engine/LongDocs.h"
#include "platform/lm/GenerationError.h"
#include "platform/lm/ScriptedModel.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
QString minutes() {
    QFile file(TestEnvironment::fixturePath(u"engine/protokoll-mitgliederversammlung.txt"_s));
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

QString withoutBlankLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    // Empty lines at a chunk border get lost, so a comparison with the source has to drop them on
    // both sides.
    lines.removeAll(QString());
    return lines.join(u'\n');
}

QString line(qsizetype length, char16_t letter = u'a') {
    return QString(length, QChar(letter));
}

QString header(qsizetype total) {
    return u"(Auszug: die zur Frage passenden Stellen aus einem Dokument mit "_s + QString::number(total) + u" Zeichen)\n"_s;
}

QString cutNote(qsizetype total) {
    return u"\n(… Dokument geht weiter, "_s + QString::number(total) + u" Zeichen insgesamt)"_s;
}
}

TEST(LongDocsChunks, JoinWholeLinesUpToTheSize) {
    struct Case {
        const char* name;
        QString text;
        qsizetype size;
        QStringList expected;
    };
    // One visible character made of three emoji and two joiners, 8 UTF-16 units long; a limit of 2
    // therefore lets 16 units through.
    const QString family = u"👨‍👩‍👧"_s;
    // A line joins when the chunk so far, with its line feeds, plus the line stays within the
    // size; only the line feed about to join them is free. So 350 + 350 fits 700. With size 5,
    // "aaa\nbb" already has 6 units, so the empty line after it opens the next chunk, where it is
    // dropped.
    const Case cases[] = {
        {"three lines of 300", line(300) + u'\n' + line(300, u'b') + u'\n' + line(300, u'c'), 700,
         {line(300) + u'\n' + line(300, u'b'), line(300, u'c')}},
        {"one long line", line(1500), 700, {line(700), line(700), line(100)}},
        {"the joining line feed is not counted", line(350) + u'\n' + line(350, u'b'), 700,
         {line(350) + u'\n' + line(350, u'b')}},
        {"empty text", QString(), 700, {}},
        {"leading empty lines", u"\n\nabc\n\ndef"_s, 700, {u"abc\n\ndef"_s}},
        {"empty line inside a chunk", u"aaaaa\n\nbbb"_s, 5, {u"aaaaa\n"_s, u"bbb"_s}},
        {"empty line at a chunk start", u"aaa\nbb\n\nc"_s, 5, {u"aaa\nbb"_s, u"c"_s}},
        {"characters, not code units", QString(6, QChar(u'e')).replace(u"e"_s, u"e\u0301"_s), 3,
         {u"e\u0301e\u0301e\u0301"_s, u"e\u0301e\u0301e\u0301"_s}},
        {"a long line is cut between clusters", family + family + family, 2, {family + family, family}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LongDocs::chunks(c.text, c.size), c.expected);
    }
}

TEST(LongDocsChunks, KeepEveryLineOfARealDocument) {
    const QString text = minutes();
    const QStringList pieces = LongDocs::chunks(text, 700);
    ASSERT_GT(pieces.size(), 4);
    for (const QString& piece : pieces) {
        // 700 plus the one uncounted line feed that joins the last line.
        EXPECT_LE(piece.size(), 701);
        EXPECT_FALSE(piece.startsWith(u'\n'));
    }
    // Joining with a line feed restores the text only while no line of the fixture is longer than
    // 700, since such a line would be cut in the middle.
    EXPECT_EQ(withoutBlankLines(pieces.join(u'\n')), withoutBlankLines(text));
}

TEST(LongDocsExcerpt, ShortTextComesBackUnchanged) {
    const QString text = line(3000);
    EXPECT_EQ(LongDocs::excerpt(text, u"Wo steht das?"_s, 3500), text);
}

TEST(LongDocsExcerpt, WithoutMatchingStemsTheTextIsCutWithANote) {
    const QString text = minutes();
    const qsizetype total = text.size(); // the minutes hold no combining characters
    // The note comes on top of the limit: 1000 characters of text stay, whatever the note's
    // length.
    const QString cut = text.left(1000) + cutNote(total);
    EXPECT_EQ(LongDocs::excerpt(text, u"Xylophon Quarz?"_s, 1000), cut);
    // stop words and short words only
    EXPECT_EQ(LongDocs::excerpt(text, u"Was steht in dem Dokument, sag es mir"_s, 1000), cut);
    // nothing but empty lines makes no chunk at all
    EXPECT_EQ(LongDocs::excerpt(QString(5000, u'\n'), u"Frage"_s, 100), QString(100, u'\n') + cutNote(5000));
}

TEST(LongDocsExcerpt, PicksTheChunksOfTheQuestionAfterTheBeginning) {
    const QString text = minutes();
    const QStringList pieces = LongDocs::chunks(text, 700);
    // Pins the premise of the test: an edit of the fixture that moves this sentence to another
    // chunk fails here and not in the comparison below.
    ASSERT_TRUE(pieces[6].contains(u"Das Sommerfest findet am Samstag, 12. Juli 2025"_s));
    // "ist" and "sommer": chunk 6 scores highest and fits; chunks 2 and 1 no longer fit
    EXPECT_EQ(LongDocs::excerpt(text, u"Wann ist das Sommerfest?"_s, 1500),
              header(text.size()) + pieces[0] + u"\n…\n"_s + pieces[6]);
}

TEST(LongDocsExcerpt, PassesOverAChunkThatDoesNotFitAndTakesASmallerOne) {
    const QString start = line(300, u'x');
    const QString best = u"kiwi kiwi kiwi "_s + line(685, u'y');
    const QString small = u"kiwi "_s + line(295, u'z');
    const QString rest = line(700, u'w');
    // The chunks are 300, 700, 300 and 700 long, with three line feeds 2003 in all. After the
    // beginning, the best chunk would make 1000 of the allowed 800, while the small one makes 600.
    const QString text = QStringList{start, best, small, rest}.join(u'\n');
    EXPECT_EQ(LongDocs::excerpt(text, u"Kiwi?"_s, 800), header(2003) + start + u"\n…\n"_s + small);
}

TEST(LongDocsExcerpt, EqualScoresKeepDocumentOrder) {
    const QString start = line(400, u'x');
    const QString first = u"kiwi "_s + line(395, u'y');
    const QString second = u"kiwi "_s + line(395, u'z');
    // Two lines of 400 exceed a chunk of 700, so each line is its own chunk. The limit of 850
    // counts chunk text only: 400 + 400 fits, although header and separator bring the result to
    // 881.
    const QString text = QStringList{start, first, second}.join(u'\n');
    EXPECT_EQ(LongDocs::excerpt(text, u"kiwi"_s, 850), header(1202) + start + u"\n…\n"_s + first);
}

namespace {

using ProgressLog = QList<std::pair<int, int>>;

// A text of `count` sections: lines of 3400 characters, too long to share a section.
QString sections(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(line(3400, char16_t(u'a' + i % 26)));
    return lines.join(u'\n');
}

QString sectionPrompt(int i, int n, const QString& section) {
    // The section is appended after the numbers are filled in, so a percent sign in it can't be
    // taken for a placeholder.
    return u"Abschnitt %1 von %2. Fasse ihn in 2 bis 4 Sätzen zusammen:\n\n"_s.arg(i).arg(n) + section;
}

class LongDocsCondense : public testing::Test {
protected:
    QString condense(const QString& text) {
        return TestTasks::wait(LongDocs::condense(text, [this](int i, int n) { progress.append({i, n}); }));
    }

    ProgressLog progressOf(int n) const {
        ProgressLog expected;
        for (int i = 1; i <= n; ++i)
            expected.append({i, n});
        return expected;
    }

    // GoogleTest builds a new fixture for each test, so queue and call log start empty.
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    ProgressLog progress;
};

}

TEST_F(LongDocsCondense, SummarisesTheFirst15SectionsWithANote) {
    const QString text = sections(18);
    for (int i = 1; i <= 15; ++i)
        model->queueReply(u"Zusammenfassung %1."_s.arg(i));
    // A spare reply: a sixteenth call would be answered and then show in the count of calls.
    model->queueReply(u"nie gebraucht"_s);

    QStringList summaries;
    for (int i = 1; i <= 15; ++i)
        summaries.append(u"Zusammenfassung %1."_s.arg(i));
    EXPECT_EQ(condense(text), summaries.join(u'\n') + u"\n(Nur die ersten 15 Abschnitte berücksichtigt.)"_s);
    EXPECT_EQ(progress, progressOf(15));

    const QList<ScriptedCall> calls = model->calls();
    ASSERT_EQ(calls.size(), 15);
    EXPECT_EQ(calls[0].instructions,
              u"Du fasst Abschnitte eines Dokuments zusammen. Behalte Namen, Zahlen, Daten und Beschlüsse. Erfinde nichts."_s);
    EXPECT_EQ(calls[0].prompt, sectionPrompt(1, 15, line(3400, u'a')));
    // The fifteenth section is made of the letter 14 places after "a".
    EXPECT_EQ(calls[14].prompt, sectionPrompt(15, 15, line(3400, u'o')));
    EXPECT_EQ(calls[0].model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
    EXPECT_NE(calls[0].session, calls[1].session); // a fresh session per section
    EXPECT_TRUE(calls[0].toolNames.isEmpty());
    EXPECT_FALSE(calls[0].options.greedy);
}

TEST_F(LongDocsCondense, LeavesOutFailingSections) {
    // A section that fails adds neither text nor a note, yet it still counts in the progress.
    model->queueReply(u"Erster Teil."_s);
    model->queueError(GenerationError::Kind::guardrailViolation);
    model->queueError(GenerationError::Kind::exceededContextWindowSize);

    EXPECT_EQ(condense(sections(3)), u"Erster Teil."_s);
    EXPECT_EQ(progress, progressOf(3));
}

TEST_F(LongDocsCondense, SummarisesLongSummariesAgain) {
    // Three summaries of 2000 make 6002 characters, shorter than the input but still too long, so
    // they become the sections of a second pass that counts its progress from 1 again.
    for (int i = 0; i < 3; ++i)
        model->queueReply(line(2000, u'x'));
    model->queueReply(u"Kurz eins."_s);
    model->queueReply(u"Kurz zwei."_s);
    model->queueReply(u"Kurz drei."_s);

    EXPECT_EQ(condense(sections(3)), u"Kurz eins.\nKurz zwei.\nKurz drei."_s);
    EXPECT_EQ(progress, progressOf(3) + progressOf(3));
    EXPECT_EQ(model->calls()[3].prompt, sectionPrompt(1, 3, line(2000, u'x')));
}

TEST_F(LongDocsCondense, StopsWhenTheSummariesNoLongerShrink) {
    // The summaries come to 8001 characters from a text of 6001. Another pass would gain nothing,
    // so they are returned as they are.
    model->queueReply(line(4000, u'x'));
    model->queueReply(line(4000, u'y'));

    EXPECT_EQ(condense(line(3000) + u'\n' + line(3000, u'b')), line(4000, u'x') + u'\n' + line(4000, u'y'));
    EXPECT_EQ(model->calls().size(), 2);
}

TEST_F(LongDocsCondense, SummarisesAtMostTwiceMore) {
    // Two summaries of 1600 share a section, so the passes take 4, 2 and 2 calls, 8 together.
    for (int i = 0; i < 4; ++i)
        model->queueReply(line(1600, u'p'));  // 6403 characters
    for (int i = 0; i < 2; ++i)
        model->queueReply(line(2600, u'q'));  // 5201
    for (int i = 0; i < 2; ++i)
        model->queueReply(line(2550, u'r'));  // 5101: still long and shrinking, but no further pass
    model->queueReply(u"nie gebraucht"_s);

    EXPECT_EQ(condense(sections(4)), line(2550, u'r') + u'\n' + line(2550, u'r'));
    EXPECT_EQ(model->calls().size(), 8);
}

TEST_F(LongDocsCondense, EmptyTextAsksNothing) {
    EXPECT_EQ(condense(QString()), QString());
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(model->calls().isEmpty());
}

namespace {

struct JobCall {
    Art art;
    QString text;
    QString language;
    bool operator==(const JobCall&) const = default;
};

class LongDocsChunkedJob : public testing::Test {
protected:
    QString run(const QString& full) {
        // The task refers to the captures inside this lambda object, so it is a named local that
        // outlives the wait. The parameters are taken by value and live in the coroutine itself.
        const LongDocs::TextJob job = [this](Art art, QString text, QString language) -> QCoro::Task<QString> {
            jobs.append({art, text, language});
            // The call is logged before this check, so the count starts at 1 and a failingJob of 0
            // matches no call.
            if (jobs.size() == failingJob)
                throw GenerationError(GenerationError::Kind::refusal);
            // The number counts failed calls too, which is why a failure of the second leaves a
            // gap between 1 and 3.
            co_return u"Ergebnis %1"_s.arg(jobs.size());
        };
        return TestTasks::wait(LongDocs::runInChunks(Art::uebersetzen, full, u"Schwedisch"_s,
                                                      [this](int i, int n) { progress.append({i, n}); }, job));
    }

    QString chunksOf2400(int count) {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines.append(line(2400, char16_t(u'a' + i)));
        return lines.join(u'\n');
    }

    QList<JobCall> jobs;
    ProgressLog progress;
    qsizetype failingJob = 0;
};

}

TEST_F(LongDocsChunkedJob, RunsTheFirstFourChunksAndNotesTheRest) {
    EXPECT_EQ(run(chunksOf2400(5)),
              u"Ergebnis 1\n\nErgebnis 2\n\nErgebnis 3\n\nErgebnis 4\n\n(Nur die ersten 4 von 5 Abschnitten bearbeitet.)"_s);
    // The total given to the callback is the 4 chunks to be run, not the 5 of the text.
    EXPECT_EQ(progress, (ProgressLog{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    ASSERT_EQ(jobs.size(), 4);
    EXPECT_EQ(jobs[3], (JobCall{Art::uebersetzen, line(2400, u'd'), u"Schwedisch"_s}));
}

TEST_F(LongDocsChunkedJob, FourChunksNeedNoNoteAndAFailingChunkIsLeftOut) {
    failingJob = 2;
    EXPECT_EQ(run(chunksOf2400(4)), u"Ergebnis 1\n\nErgebnis 3\n\nErgebnis 4"_s);
    EXPECT_EQ(jobs.size(), 4);
}
