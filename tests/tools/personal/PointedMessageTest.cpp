/*
 * Checks messages whose last sentence asks to send "this" to somebody. PointedMessage::request()
 * finds the person and the place where the command starts, and pointedText() uses that place to
 * cut out the words to send. Two small helpers reduce both steps to one optional string, so the
 * cases can be written as tables.
 */
#include "tools/personal/PointedMessage.h"

#include "support/MappedCases.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QString> person(const QString& text) {
    const std::optional<PointedMessage::Request> found = PointedMessage::request(text);
    return found ? std::optional(found->person) : std::nullopt;
}

// Empty either when no command is found or when no words stand before it; the tables don't tell
// the two apart.
std::optional<QString> pointed(const QString& message) {
    const std::optional<PointedMessage::Request> found = PointedMessage::request(message);
    return found ? PointedMessage::pointedText(message, found->start) : std::nullopt;
}

}

// The command may follow in the same paragraph or after a blank line, and a closing full stop or
// exclamation mark isn't part of the name.
TEST(PointedMessage, ALastSentenceSendsWhatItPointsToByTextMessage) {
    expectMapped<QString>(person, {
        {"Treffen um 8.\n\nSchick das an Anna", u"Anna"_s},
        {"Treffen um 8.\n\nSchick das Anna per SMS", u"Anna"_s},
        {"Treffen um 8. Schick das per WhatsApp an Anna Schmidt.", u"Anna Schmidt"_s},
        {"Meeting at 8.\n\nSend this to Bob", u"Bob"_s},
        {"Meeting at 8.\n\nText this to Bob!", u"Bob"_s},
        {"Träff kl 8.\n\nSkicka det här till Anna", u"Anna"_s},
        {"Träff kl 8.\n\nSms:a det här till Bob", u"Bob"_s},
        // A mail, an object of its own, a question, or more asked after it.
        {"Treffen um 8.\n\nSchick das per Mail an Bob", std::nullopt},
        {"Meeting at 8.\n\nEmail this to Bob", std::nullopt},
        {"Meeting at 8.\n\nSend the report to Bob", std::nullopt},
        {"Meeting at 8.\n\nSend this to Bob tomorrow and call Anna", std::nullopt},
        {"Träff kl 8.\n\nSkicka det här till Anna?", std::nullopt},
        {"Schick das an die Druckerei", std::nullopt},
    });
}

// The blank lines between text and command are cut off, and whitespace alone counts as no text.
TEST(PointedMessage, TheWordsAreTheUsersOwnTextBeforeTheCommand) {
    expectMapped<QString>(pointed, {
        {"Treffen Samstag 14 Uhr am Bahnhof, Anna macht Salat.\n\nSchick das an Anna",
         u"Treffen Samstag 14 Uhr am Bahnhof, Anna macht Salat."_s},
        {"Meeting at 8, bring the grill. Send this to Bob", u"Meeting at 8, bring the grill."_s},
        {"Schick das an Anna", std::nullopt},
        {"\n\n  Send this to Bob", std::nullopt},
    });
}
