/*
 * Checks how a message is narrowed down to the words that make up a request. asked() blanks what
 * the user merely states, quotes or hands over, and told() blanks the quoted and handed-over parts
 * but keeps the user's own statements. quotedSpan() finds the text inside quotation marks, and
 * requestEnd() finds where one request stops and something else begins. The rows mix German,
 * English and Swedish, because a word that opens a request in one language can be a plain word in
 * another.
 */
#include "engine/AskedText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The words and marks a text keeps, in order, one space apart.
QString wordsOf(const QString& text) {
    // Dropped words leave runs of blanks behind. Collapsing them keeps the expected texts
    // readable, and the lengths are compared separately.
    return text.simplified();
}

}

TEST(AskedText, AskedKeepsTheRequestAndToldKeepsTheUsersOwnWordsToo) {
    struct Case {
        const char* message;
        const char* asked;
        const char* told;
    };
    // The full stop of a dropped statement stays, hence the leading ". " in the first rows. German
    // quotation marks survive in both results, while straight ones survive in told() but not in
    // asked(). After "Sammanfatta:" the text is handed over, so neither result keeps it.
    const Case cases[] = {
        {"Ich fahre morgen nach München. Wie wird dort das Wetter?", ". Wie wird dort das Wetter?",
         "Ich fahre morgen nach München. Wie wird dort das Wetter?"},
        {"I'm in London this week. Will it rain tomorrow?", ". Will it rain tomorrow?",
         "I'm in London this week. Will it rain tomorrow?"},
        {"Im Lied heißt es „Ich fahr nach München“. Wie wird das Wetter?",
         "Im Lied heißt es „ “. Wie wird das Wetter?", "Im Lied heißt es „ “. Wie wird das Wetter?"},
        {"My friend wrote \"I'm in London\". Will it rain?", "My friend wrote . Will it rain?",
         "My friend wrote \" \". Will it rain?"},
        {"Sammanfatta: Vi åkte till Göteborg och sedan hem.", "Sammanfatta:", "Sammanfatta:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QString message = QString::fromUtf8(c.message);
        const QString asked = AskedText::asked(message);
        const QString told = AskedText::told(message);
        // Both results must be as long as the message, as a text blanked in place is. Removing
        // words instead of blanking them would pass the word checks below but fail here.
        EXPECT_EQ(asked.size(), message.size());
        EXPECT_EQ(told.size(), message.size());
        EXPECT_EQ(wordsOf(asked), QString::fromUtf8(c.asked));
        EXPECT_EQ(wordsOf(told), QString::fromUtf8(c.told));
    }
}

TEST(AskedText, QuotedSpanIsTheFirstQuoteBeginningInTheRange) {
    const QString message = u"Er sagt „Hallo“. Add \"Buy milk\" to my shopping list"_s;
    const std::optional<RequestReading::Span> first = AskedText::quotedSpan(message, 0, message.size());
    // Stops the test before an empty optional is read.
    ASSERT_TRUE(first);
    // The span covers the words between the marks and leaves out the marks themselves.
    EXPECT_EQ(message.mid(first->start, first->length), u"Hallo"_s);
    const qsizetype add = message.indexOf(u"Add"_s);
    // Starting at "Add" skips "Hallo", which begins before the range, so the first quote found is
    // "Buy milk".
    const std::optional<RequestReading::Span> second = AskedText::quotedSpan(message, add, message.size());
    ASSERT_TRUE(second);
    EXPECT_EQ(message.mid(second->start, second->length), u"Buy milk"_s);
    // The 19 is the length of the text. Its two apostrophes must not be taken for a pair of
    // quotation marks around "s up, I".
    EXPECT_FALSE(AskedText::quotedSpan(u"What's up, I'm fine"_s, 0, 19));
}

TEST(AskedText, ARequestEndsWhereTheNextRequestACorrectionOrThanksBegin) {
    // The end lies before the comma, full stop or "and" that joins on the next part: "Remind me at
    // 9, not 10" gives 14, the length of "Remind me at 9". Near misses return the full length.
    // "nicht Sahne" corrects the request, but "nicht zu spät zu kommen" is what the reminder is
    // about; "and call Anna" starts a new request, but "and the landlord" merely extends the
    // object.
    const std::pair<const char*, const char*> cases[] = {
        // The next request: a question, a request verb, a word that adds one more thing.
        {"Erinnere mich morgen an Anna und wie wird das Wetter?", "Erinnere mich morgen an Anna"},
        {"Add milk to the shopping list and call Anna", "Add milk to the shopping list"},
        {"Setz Milch auf die Liste, außerdem schreib Anna, dass ich komme", "Setz Milch auf die Liste"},
        {"Lägg mjölk på listan och ring Anna", "Lägg mjölk på listan"},
        {"Remind me at 9, also text Bob", "Remind me at 9"},
        {"Erinnere mich morgen an Anna und frag sie, ob sie kommt", "Erinnere mich morgen an Anna"},
        {"Påminn mig om mjölk. Hur blir vädret?", "Påminn mig om mjölk"},
        // A correction, thanks.
        {"Setz bitte Milch auf die Liste, nicht Sahne", "Setz bitte Milch auf die Liste"},
        {"Remind me at 9, not 10", "Remind me at 9"},
        {"Lägg mjölk på listan, inte grädde", "Lägg mjölk på listan"},
        {"Erinnere mich morgen an Milch, danke!", "Erinnere mich morgen an Milch"},
        // Near misses: what to be reminded of goes on.
        {"Erinnere mich daran, was ich kaufen wollte", "Erinnere mich daran, was ich kaufen wollte"},
        {"Remind me tomorrow at 9 not to eat sugar", "Remind me tomorrow at 9 not to eat sugar"},
        {"Erinnere mich, nicht zu spät zu kommen", "Erinnere mich, nicht zu spät zu kommen"},
        {"Setz Milch, Eier und Brot auf die Liste", "Setz Milch, Eier und Brot auf die Liste"},
        {"Kannst du mich morgen um 9 daran erinnern, Anna anzurufen?",
         "Kannst du mich morgen um 9 daran erinnern, Anna anzurufen?"},
        {"Remind me to call the plumber and the landlord", "Remind me to call the plumber and the landlord"},
    };
    for (const auto& [text, request] : cases) {
        SCOPED_TRACE(text);
        const QString asked = QString::fromUtf8(text);
        EXPECT_EQ(asked.left(AskedText::requestEnd(asked, 0)), QString::fromUtf8(request));
    }
}

// "also", "Text", "Ring" begin a request in one language and are plain words in another.
TEST(AskedText, OnlyTheWordsOfTheMessagesLanguageBeginAnotherRequest) {
    // Position and case matter as well as language. A German "also" between commas with more of
    // the request behind it cuts nothing, since "an den Zahnarzt" still belongs to the reminder;
    // the same word before the final remark does cut. Without a comma, as in "Erinnere mich also
    // morgen", it is passed over. "Buch" in a list stays a noun, while the small "buch" begins a
    // request.
    const std::pair<const char*, const char*> cases[] = {
        {"Erinnere mich morgen um 9, also vor der Arbeit, an den Zahnarzt",
         "Erinnere mich morgen um 9, also vor der Arbeit, an den Zahnarzt"},
        // A German "also" or a Swedish "alltså" that closes the sentence opens a remark on the request.
        {"Erinnere mich morgen um 9 an den Zahnarzt, also vor der Arbeit", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {"Trag morgen um 9 den Zahnarzt ein, also vor der Arbeit. Danke!", "Trag morgen um 9 den Zahnarzt ein"},
        {"Påminn mig i morgon kl 9 om tandläkaren, alltså före jobbet", "Påminn mig i morgon kl 9 om tandläkaren"},
        {"Påminn mig i morgon, alltså på fredag, om tandläkaren", "Påminn mig i morgon, alltså på fredag, om tandläkaren"},
        {"Erinnere mich also morgen um 9 an den Zahnarzt", "Erinnere mich also morgen um 9 an den Zahnarzt"},
        {"Trag morgen um 10 den Juwelier ein, Ring abholen und bezahlen",
         "Trag morgen um 10 den Juwelier ein, Ring abholen und bezahlen"},
        {"Setz Brot auf die Einkaufsliste, Text für Anna drucken", "Setz Brot auf die Einkaufsliste, Text für Anna drucken"},
        // The same words in their own language still begin one.
        {"Remind me tomorrow at 9 to call the bank, also add milk to the list", "Remind me tomorrow at 9 to call the bank"},
        {"Add bread to the shopping list, text Anna that I'm running late", "Add bread to the shopping list"},
        {"Lägg bröd på inköpslistan, ring mamma i kväll", "Lägg bröd på inköpslistan"},
        // A German noun that is a verb too, after a comma; the verb itself is written small.
        {"Erinnere mich morgen früh an Milch, Buch und Eier", "Erinnere mich morgen früh an Milch, Buch und Eier"},
        {"Erinnere mich morgen früh an die Milch, buch mir dann einen Tisch", "Erinnere mich morgen früh an die Milch"},
        // Too short to tell the language: the words of all three, as before.
        {"Milch, ring Anna", "Milch"},
    };
    for (const auto& [text, request] : cases) {
        SCOPED_TRACE(text);
        const QString asked = QString::fromUtf8(text);
        EXPECT_EQ(asked.left(AskedText::requestEnd(asked, 0)), QString::fromUtf8(request));
    }
}
