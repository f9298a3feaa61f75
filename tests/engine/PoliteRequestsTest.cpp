#include "engine/PoliteRequests.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(PoliteRequests, AQuestionThatWrapsACommandAsksForThatCommand) {
    const std::pair<const char*, const char*> cases[] = {
        {"Kannst du mich morgen um 7 ans Joggen erinnern?", "Erinnere mich morgen um 7 ans Joggen"},
        {"Könntest du mich morgen an den Zahnarzt erinnern?", "Erinnere mich morgen an den Zahnarzt"},
        {"Kannst du Milch abhaken?", "Hake Milch ab"},
        {"Kannst du Oma anrufen?", "Ruf Oma an"},
        {"Würdest du bitte Milch auf die Einkaufsliste setzen?", "Setz Milch auf die Einkaufsliste"},
        {"Kannst du mir meine neuen Mails zeigen?", "Zeig mir meine neuen Mails"},
        {"Could you check off Laundry?", "Check off Laundry"},
        {"Can you please remind me tomorrow at 9 to call Anna?", "Remind me tomorrow at 9 to call Anna"},
        {"Would you call Anna for me?", "Call Anna for me"},
        {"Kan du påminna mig i morgon om att ringa mamma?", "Påminn mig i morgon om att ringa mamma"},
        {"Kunde du ringa Anna?", "Ring Anna"},
        {"Kan du bocka av Mjölk?", "Bocka av Mjölk"},
    };
    for (const auto& [question, command] : cases)
        EXPECT_EQ(PoliteRequests::asCommand(QString::fromUtf8(question)), QString::fromUtf8(command)) << question;
}

TEST(PoliteRequests, OtherQuestionsAndLongTextsStayAsTheyAre) {
    for (const char* message : {"Kannst du mir sagen, ob es morgen regnet?", "Kannst du schwimmen?",
                                "Kan du hjälpa mig med en sak?", "Can't you remind me?",
                                "Hast du Oma angerufen?", "Erinnere mich morgen an den Zahnarzt",
                                "Kannst du Oma anrufen?\nUnd dann Bob?"}) {
        const QString text = QString::fromUtf8(message);
        EXPECT_EQ(PoliteRequests::asCommand(text), text) << message;
    }
    const QString longText = u"Kannst du "_s + QString(300, u'x') + u" erinnern?"_s;
    EXPECT_EQ(PoliteRequests::asCommand(longText), longText);
}
