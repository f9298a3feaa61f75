/*
 * Finds a closing command such as "Send this to Bob" and, given where it starts, takes the user's
 * words before it as the text to send. request() supplies the person and the start; pointedText()
 * cuts there and strips separators.
 */
#include "tools/personal/PointedMessage.h"

#include "engine/AskedText.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/ContactsTool.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace PointedMessage {

namespace {

const QString byText = u"(?i:per\\s++(?:sms|nachricht|whatsapp|imessage))"_s;
const QString closing = u"\\s*+[.!]?\\s*+$"_s;

// One form a language: the verb, the pointer and the person, closing the message.
const std::array<Regex, 3>& forms() {
    const QString& name = ContactsTool::namePattern();
    // Case is ignored only inside the groups of command words, so the name keeps the case rules of
    // its own pattern.
    static const std::array<Regex, 3> patterns{
        Regex(u"\\b(?i:schick|schicke|sende|send)\\s++(?i:das|dies|es)\\s++(?:(?:"_s + byText + u"\\s++)?(?i:an)\\s++"_s +
              name + u"|"_s + name + u"(?:\\s++"_s + byText + u")?)"_s + closing),
        Regex(u"\\b(?i:send|text|message)\\s++(?i:this|that|it)\\s++(?i:to)\\s++"_s + name + closing),
        Regex(u"\\b(?i:skicka|sms:a|messa)\\s++(?i:det\\s++här|det\\s++där|detta|det)\\s++(?i:till)\\s++"_s + name +
              closing),
    };
    return patterns;
}

}

std::optional<Request> request(const QString& text) {
    for (const Regex& form : forms()) {
        const std::optional<RegexMatch> match = form.firstMatch(text);
        if (!match)
            continue;
        // The German form holds the name twice: group 1 after "an" ("Schick das an Anna"), group 2
        // without it ("Schick das Anna"). The branch not taken is null.
        const QString person = match->group(1).isNull() ? match->group(2) : match->group(1);
        return Request{person, match->start};
    }
    return std::nullopt;
}

std::optional<QString> pointedText(const QString& message, qsizetype start) {
    const QString before = TextFold::trimmed(AskedText::told(message).left(start), u" \t\n\r,;:–-"_s);
    // Digits or punctuation alone, such as "123", are no text to send.
    if (std::none_of(before.begin(), before.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    return before;
}

}
