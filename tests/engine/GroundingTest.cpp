/*
 * Checks when a place name counts as mentioned in a text, and how the one shared text object
 * announces and hands out its text. That text is either set directly or supplied by a function
 * that runs at the first read. The shared object outlives each test, so what one test leaves in it
 * is there when the next begins.
 */
#include "engine/Grounding.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(Grounding, MentionsFindsTheNameIgnoringCaseAndDiacriticsAndWhatFollowsACommaOrParenthesis) {
    struct Case {
        const char* name;
        const char* text;
        bool mentioned;
    };
    // The name is cut at the comma or parenthesis, then trimmed and folded: "Malmö, Schweden"
    // becomes Malmö, so a text with just Schweden does not match. Where the cut leaves nothing,
    // the answer is false.
    const Case cases[] = {
        {"Malmö", "wie wird das wetter in malmo?", true},
        {"MALMÖ", "Wetter in Malmö morgen", true},
        {"Malmö, Schweden", "Wetter in Malmö", true},
        {"Berlin (Mitte)", "Route nach Berlin bitte", true},
        {"  Köln\t", "von koeln nach köln", true},
        {"Straße", "die strasse ist lang", true},
        {"Hamburg", "Wetter in Malmö", false},
        {"Malmö, Schweden", "Wetter in Schweden", false},
        {"   ", "   ", false},
        {"", "irgendwas", false},
        {", Schweden", "Wetter in Schweden", false},
        {"(Mitte)", "Berlin Mitte", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Grounding::mentions(QString::fromUtf8(c.name), QString::fromUtf8(c.text)), c.mentioned)
            << c.name << " in " << c.text;
    }
}

TEST(Grounding, LineBreaksAreNotTrimmedFromTheName) {
    EXPECT_FALSE(Grounding::mentions(QStringLiteral("Malmö\n"), QStringLiteral("Wetter in Malmö morgen")));
    EXPECT_TRUE(Grounding::mentions(QStringLiteral("Malmö\n"), QStringLiteral("Wetter in Malmö\nmorgen")));
}

TEST(Grounding, SharedTextAnnouncesOnlyChanges) {
    Grounding& grounding = Grounding::shared();
    // Emptied before the spy is attached, so the one change counted is the first of the two equal
    // texts.
    grounding.setText(QString());
    QSignalSpy changed(&grounding, &Grounding::textChanged);

    grounding.setText(QStringLiteral("Wetter in Malmö"));
    grounding.setText(QStringLiteral("Wetter in Malmö"));

    EXPECT_EQ(&grounding, &Grounding::shared());
    EXPECT_EQ(grounding.text(), QStringLiteral("Wetter in Malmö"));
    EXPECT_EQ(changed.count(), 1);
}

// Assembling the text may read the whole memory: a turn that checks no name never makes it.
TEST(Grounding, ASourceIsAskedOnlyWhenTheTextIsReadAndOnlyOnce) {
    Grounding& grounding = Grounding::shared();
    int asked = 0;
    QSignalSpy changed(&grounding, &Grounding::textChanged);
    grounding.setSource([&asked] {
        ++asked;
        return QStringLiteral("Wetter in Malmö\nDer Nutzer wohnt in Lund.");
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(Grounding::mentions(QStringLiteral("Lund, Schweden"), grounding.text()));
    EXPECT_EQ(grounding.text(), QStringLiteral("Wetter in Malmö\nDer Nutzer wohnt in Lund."));
    EXPECT_EQ(asked, 1);

    grounding.setSource([&asked] {
        ++asked;
        return QString();
    });
    // A text set directly replaces the waiting source, so the next read does not run it. Otherwise
    // the shared object could later run a function that refers to a counter gone with this test.
    grounding.setText(QStringLiteral("Wetter in Malmö"));
    EXPECT_EQ(grounding.text(), QStringLiteral("Wetter in Malmö"));
    EXPECT_EQ(asked, 1);
}
