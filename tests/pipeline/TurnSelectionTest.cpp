/*
 * Checks how a turn picks what it needs from the chat and its attachments: the earlier answer, the
 * earlier questions, the topic to search for, the file text to quote and the progress line. The
 * functions take plain lists or values, so the tests build short chats by hand with user and
 * assistant and need no model or server. A turn in progress is modelled as a last assistant
 * message that is empty and marked working.
 */
#include "pipeline/TurnSelection.h"

#include "support/QtPrinters.h"
#include "support/UiLanguage.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
ChatMessage user(const QString& text) {
    return ChatMessage(true, text);
}

ChatMessage assistant(const QString& text, bool working = false) {
    ChatMessage message(false, text);
    message.working = working;
    return message;
}
}

TEST(TurnSelection, PicksTheEarlierMessagesATurnBuildsOn) {
    // The empty working answer at the end is passed over, so the settled answer is "Keine
    // Treffer.". The topic skips the bare command "google das" and goes back to the question
    // before it; the current question "Und in Kiel?" is not taken either.
    const QList<ChatMessage> running{user(u"Wer hat die Wahl gewonnen?"_s), assistant(u"Partei A."_s),
                                     user(u"google das"_s), assistant(u"Keine Treffer."_s),
                                     user(u"Und in Kiel?"_s), assistant(QString(), true)};
    EXPECT_EQ(TurnSelection::lastSettledAnswer(running), u"Keine Treffer."_s);
    EXPECT_EQ(TurnSelection::lastUserText(running), u"Und in Kiel?"_s);
    EXPECT_EQ(TurnSelection::previousAnswer(running), u"Keine Treffer."_s);
    EXPECT_EQ(TurnSelection::earlierQuestions(running), (QStringList{u"Wer hat die Wahl gewonnen?"_s, u"google das"_s}));
    EXPECT_EQ(TurnSelection::searchTopic(running), u"Wer hat die Wahl gewonnen?"_s);

    const QList<ChatMessage> first{user(u"google das"_s), assistant(QString(), true)};
    EXPECT_EQ(TurnSelection::previousAnswer(first), std::nullopt);
    EXPECT_EQ(TurnSelection::searchTopic(first), std::nullopt);
    EXPECT_EQ(TurnSelection::previousAnswer({user(u"Hallo"_s)}), std::nullopt);
    // Two commands in a row name no subject, so there is no topic to fall back on.
    EXPECT_EQ(TurnSelection::searchTopic({user(u"google das"_s), assistant(u"?"_s), user(u"such das"_s),
                                          assistant(QString(), true)}),
              std::nullopt);
}

TEST(TurnSelection, FilePassagesNameEachFileAndTakeOnlyTheLongOnesUnlessAsked) {
    const ChatAttachment shortFile{.name = u"a.txt"_s, .text = u"kurz"_s};
    // Only this file has its text cut, with the whole of it in fullText. The passages must quote
    // "Der ganze Text.", not the shortened "Anfang".
    const ChatAttachment longFile{.name = u"b.txt"_s, .text = u"Anfang"_s, .truncated = true,
                                  .fullText = u"Der ganze Text."_s};
    const QList<ChatAttachment> files{shortFile, longFile};
    EXPECT_EQ(TurnSelection::filePassages(files, u"Text?"_s, false), u"[b.txt]\nDer ganze Text."_s);
    EXPECT_EQ(TurnSelection::filePassages(files, u"Text?"_s, true), u"[a.txt]\nkurz\n\n[b.txt]\nDer ganze Text."_s);
    EXPECT_EQ(TurnSelection::fullTexts(files), u"Der ganze Text."_s);
}

TEST(TurnSelection, ProgressNamesTheJobAndTheSectionInTheInterfaceLanguage) {
    struct Case {
        Lang ui;
        QString text;
    };
    const Case cases[] = {
        {Lang::de, u"Zusammenfassen: Abschnitt 2 von 5 …"_s},
        {Lang::en, u"Summarising: section 2 of 5 …"_s},
        {Lang::sv, u"Sammanfattar: avsnitt 2 av 5 …"_s},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so each case sets its own interface language.
        UiLanguage ui(c.ui);
        EXPECT_EQ(TurnSelection::progressText(Art::zusammenfassen, 2, 5), c.text);
    }
}
