/*
 * Runs RTF source through the plain text reader and compares the result with the text expected.
 * One test reads a whole letter from a fixture, one takes control words and escapes singly, and
 * one checks that input without an RTF header gives no value at all, which is different from an
 * empty text.
 */
#include "platform/richtext/RtfReader.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(RtfReader, ReadsALetterWithUmlautsUnicodeEscapesFontCodePagesAndFields) {
    QFile file(TestEnvironment::fixturePath(QStringLiteral("documents/brief.rtf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    // Paragraph ends arrive as line feeds and the cell boundary as a tab, so layout survives only
    // as these characters.
    EXPECT_EQ(RtfReader::plainText(file.readAll()),
              QStringLiteral("Grüße aus Köln\nStraße \u2013 Preis: 12 \u20AC\nŁódź\nSmörgås Москва\n"
                             "Name\tWert Beispiel\n"));
}

TEST(RtfReader, TurnsControlWordsAndEscapesIntoText) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi a\par b\line c\tab d})", QStringLiteral("a\nb\nc\td")},
        {R"({\rtf1 \{braces\} and \\backslash})", QStringLiteral("{braces} and \\backslash")},
        {R"({\rtf1 x\~y\_z\-w})", QStringLiteral("x\u00A0y\u2011zw")},
        {R"({\rtf1 \lquote a\rquote  \ldblquote b\rdblquote  \emdash \endash \bullet})",
         QStringLiteral("\u2018a\u2019 \u201Cb\u201D \u2014\u2013\u2022")},
        {"{\\rtf1 one\\\ntwo}", QStringLiteral("one\ntwo")},  // a backslash before a line break ends a paragraph
        {"{\\rtf1 line\r\nbreaks in the source are not text}",
         QStringLiteral("linebreaks in the source are not text")},
        {R"({\rtf1\uc1 \u252?ber \u-4064?})", QStringLiteral("über \uF020")},
        {R"({\rtf1\uc2 \u252\'75e ok})", QStringLiteral("ü ok")},
        {R"({\rtf1\uc0 \u252 ber})", QStringLiteral("über")},
        {R"({\rtf1 {\uc2 \u252xx}y\u252?})", QStringLiteral("üyü")},  // \uc ends with its group
        {R"({\rtf1 \u55357?\u56832?})", QStringLiteral("\U0001F600")},
        {R"({\rtf1\mac \'8a})", QStringLiteral("ä")},
        {R"({\rtf1\ansi\ansicpg1250 \'9a})", QStringLiteral("š")},
        {R"({\rtf1 a\cell b\cell\row c})", QStringLiteral("a\tb\t\nc")},
        {R"({\rtf1 {\*\unknowndest hidden}{\info{\title T}}{\pict 0a0b}{\*\bkmkstart m}shown})",
         QStringLiteral("shown")},
        {"{\\rtf1 x\\bin3 }}}y}", QStringLiteral("xy")},
        {R"({\rtf1 {\header head}{\footnote note}body})", QStringLiteral("body")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfReader::plainText(c.rtf), c.text) << c.rtf;
}

TEST(RtfReader, RefusesWhatIsNotRtf) {
    // The last entry opens a group as RTF does but has the wrong control word, so a leading brace
    // is not enough.
    for (const QByteArray& data : {QByteArray(), QByteArray("plain text"), QByteArray("{\\rtx1 x}")})
        EXPECT_EQ(RtfReader::plainText(data), std::nullopt) << data.constData();
    // White space before the opening brace is accepted.
    EXPECT_EQ(RtfReader::plainText("  \r\n{\\rtf1 ok}"), QStringLiteral("ok"));
}
