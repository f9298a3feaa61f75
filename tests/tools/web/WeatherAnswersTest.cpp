/*
 * Checks the finished text that WeatherReport::answer gives for a question, using forecasts built
 * by hand instead of fetched ones. The helpers fix the time zone, the dates in December 2026 and
 * the moment of asking, so words such as "Heute" and "Morgen" don't depend on when or where the
 * tests run. A test pairs a forecast with a question, while the fixture holds the interface
 * language at German. The last test checks wind words, directions and units directly, at their
 * limits.
 */
#include "tools/web/WeatherReport.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QLocale germanClock(QLocale::German, QLocale::Germany);

// December 2026: the 13th is a Sunday.
QDateTime at(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), berlin);
}

WeatherTool::Day day(int date, qint64 code, qint64 tmin, qint64 tmax, double rain, qint64 gust) {
    return {.date = QDate(2026, 12, date).startOfDay(berlin), .code = code, .tmin = tmin, .tmax = tmax, .rain = rain,
            .wind = 25, .gust = gust, .windDeg = 250.0};
}

// Sunday, Monday and Tuesday as in a short forecast.
WeatherTool::Forecast threeDays() {
    // Monday alone has rain and strong gusts. Sunday and Tuesday share the maximum of 7, so a test
    // for the warmest day also settles that the earlier day wins a tie.
    return {.place = u"Berlin, Deutschland"_s,
            .days = {day(13, 0, 2, 7, 0, 30), day(14, 61, 3, 6, 2.46, 62), day(15, 3, 1, 7, 0, 20)}};
}

// Every hour of Sunday from 14:00, with the given codes from 17:00 on.
WeatherTool::Forecast evening(const QList<qint64>& codes, qint64 rainChanceAt17 = 20) {
    WeatherTool::Forecast forecast{.place = u"Berlin"_s};
    for (int hour = 14; hour < 24; ++hour) {
        // Hours past the end of the list get code 3: with {0, 0, 1, 3, -1}, 21:00 has -1 and 22:00
        // falls back to 3.
        const qint64 code = hour < 17 ? 3 : codes.value(hour - 17, 3);
        // The temperature drops by one each hour, from 7 at 17:00 to 1 at 23:00, so a line paired
        // with the wrong hour shows up.
        forecast.hours.append({.date = at(13, hour), .code = code, .temp = 24 - hour,
                               .rainChance = hour == 17 ? rainChanceAt17 : 19, .wind = 20, .gust = 40,
                               .windDeg = 225.0});
    }
    return forecast;
}

QString answer(const WeatherTool::Forecast& forecast, const QString& prompt, const QDateTime& now,
               std::optional<QString> timeFrom = std::nullopt, Lang lang = Lang::de) {
    return WeatherReport::answer(forecast, prompt, timeFrom, lang, now, germanClock);
}

class WeatherAnswers : public ::testing::Test {
protected:
    UiLanguage german{Lang::de};
    QDateTime sundayMorning = at(13, 10);
};

}

TEST_F(WeatherAnswers, ThreeDaysByDefaultWithTheWarmestDay) {
    // A question without a time gets three days. 2.46 is rounded to "2,5", a day with no rain
    // shows no amount, and gusts of 30 and 20 go unmentioned while 62 is named.
    EXPECT_EQ(answer(threeDays(), u"Wie wird das Wetter?"_s, sundayMorning),
              u"**Wetter in Berlin:**\n"
              u"\n☀️ **Heute**, 13. Dez.: sonnig, 2 bis 7 °C"
              u"\n🌧️ **Morgen**, 14. Dez.: Regen, 3 bis 6 °C, 2,5 mm, Sturmböen bis 62 km/h"
              u"\n☁️ **Dienstag**, 15. Dez.: bedeckt, 1 bis 7 °C"
              u"\n\nAm wärmsten: Heute mit 7 °C."_s);
}

TEST_F(WeatherAnswers, TheClosingLineFollowsTheQuestion) {
    WeatherTool::Forecast light = threeDays();
    light.days[2].rain = 0.5;
    struct Case {
        const char* prompt;
        WeatherTool::Forecast forecast;
        QString closing;
    };
    // The third question names both snow and rain, and snow decides the line. Tuesday's 0.5 mm in
    // `light` doesn't make it a rainy day, so the umbrella question still expects 1 of 3.
    const Case cases[] = {
        {"Regnet es in den nächsten Tagen?", threeDays(), u"\n\nRegen an 1 von 3 Tag(en)."_s},
        {"Brauche ich einen Regenschirm?", light, u"\n\nRegen an 1 von 3 Tag(en)."_s},
        {"Schneit es oder regnet es?", threeDays(), u"\n\nSchnee ist in diesem Zeitraum nicht vorhergesagt."_s},
        {"Wie windig wird es?", threeDays(), u"\n\nAm windigsten: Morgen mit Böen bis 62 km/h."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const QString text = answer(c.forecast, QString::fromUtf8(c.prompt), sundayMorning);
        EXPECT_TRUE(text.endsWith(c.closing)) << text.toStdString();
    }
    EXPECT_TRUE(answer(light, u"Regen?"_s, sundayMorning).contains(u"bedeckt, 1 bis 7 °C, 0,5 mm\n"_s));

    WeatherTool::Forecast dry = threeDays();
    // With 0.9 mm on the only wet day no rainy day is left, so the limit lies above 0.9 and no
    // higher than 2.46.
    dry.days[1].rain = 0.9;
    EXPECT_TRUE(answer(dry, u"Regnet es?"_s, sundayMorning).endsWith(u"\n\nNennenswerter Regen ist nicht vorhergesagt."_s));
    WeatherTool::Forecast snowy = threeDays();
    // Snow is counted by the weather code; the rain amount of this day stays 0.
    snowy.days[2].code = 86;
    EXPECT_TRUE(answer(snowy, u"Schnee?"_s, sundayMorning).endsWith(u"\n\nSchnee an 1 Tag(en)."_s));
}

TEST_F(WeatherAnswers, TheWeekendWithItsLabel) {
    WeatherTool::Forecast week{.place = u"Berlin, Deutschland"_s};
    for (int date = 9; date <= 15; ++date)
        week.days.append(day(date, 2, 0, 4, 0, 20));
    EXPECT_EQ(answer(week, u"Schneit es am Wochenende?"_s, at(9, 10)),
              u"**Am Wochenende in Berlin:**\n"
              u"\n⛅️ **Samstag**, 12. Dez.: teils bewölkt, 0 bis 4 °C"
              u"\n⛅️ **Sonntag**, 13. Dez.: teils bewölkt, 0 bis 4 °C"
              u"\n\nSchnee ist in diesem Zeitraum nicht vorhergesagt."_s);
    // On Sunday one weekend day is left. Saturday is still in the forecast but is dropped as past,
    // and the heading stays the same.
    EXPECT_EQ(answer(week, u"Schneit es am Wochenende?"_s, sundayMorning),
              u"**Am Wochenende in Berlin:**\n"
              u"\n⛅️ **Heute**, 13. Dez.: teils bewölkt, 0 bis 4 °C"
              u"\n\nSchnee ist in diesem Zeitraum nicht vorhergesagt."_s);
}

TEST_F(WeatherAnswers, WindQuestionsGetAWindLine) {
    // The wind line takes over the gusts, so the day line above it doesn't repeat them. A single
    // day gets no closing line.
    EXPECT_EQ(answer(threeDays(), u"Wie windig wird es morgen?"_s, sundayMorning),
              u"**Wetter in Berlin:**\n"
              u"\n🌧️ **Morgen**, 14. Dez.: Regen, 3 bis 6 °C, 2,5 mm"
              u"\n💨 mäßiger Wind (25 km/h aus West), Böen bis 62 km/h"_s);
    EXPECT_EQ(answer(threeDays(), u"Wie wird es morgen?"_s, sundayMorning),
              u"**Wetter in Berlin:**\n"
              u"\n🌧️ **Morgen**, 14. Dez.: Regen, 3 bis 6 °C, 2,5 mm, Sturmböen bis 62 km/h"_s);
}

// Hours 14 to 16 lie before the evening and are dropped. Code 0 is "sonnig" with a sun at 17:00
// but "klar" with a moon at 18:00, while code 3 keeps its cloud and word at night. A rain chance
// of 20 is printed, one of 19 is not.
TEST_F(WeatherAnswers, TheEveningHourByHourWithNightWords) {
    // An unknown (negative) code at night keeps the moon but takes its own words.
    EXPECT_EQ(answer(evening({0, 0, 1, 3, -1}), u"Wie wird es heute Abend?"_s, at(13, 15, 30)),
              u"**Abend in Berlin:**\n"
              u"\n☀️ **17:00** – 7 °C, sonnig, Regen 20 %"
              u"\n🌙 **18:00** – 6 °C, klar"
              u"\n🌙 **19:00** – 5 °C, überwiegend klar"
              u"\n☁️ **20:00** – 4 °C, bedeckt"
              u"\n🌙 **21:00** – 3 °C, wechselhaft"
              u"\n☁️ **22:00** – 2 °C, bedeckt"
              u"\n☁️ **23:00** – 1 °C, bedeckt"_s);
    EXPECT_TRUE(answer(evening({3}, 19), u"Wie windig wird es heute Abend?"_s, at(13, 15, 30))
                    .contains(u"\n☁️ **17:00** – 7 °C, bedeckt, 20 km/h aus Südwest\n"_s));
}

TEST_F(WeatherAnswers, TheNightInStepsOfTwoFromTheFirstHourPresent) {
    WeatherTool::Forecast night{.place = u"Berlin"_s};
    // Hours 22 to 31 are 22:00 on Sunday to 07:00 on Monday. Adding seconds carries past midnight,
    // which QTime can't do with an hour of 24.
    for (int hour = 22; hour < 24 + 8; ++hour)
        night.hours.append({.date = at(13, 0).addSecs(hour * 3600), .code = 3, .temp = 1});
    const QString text = answer(night, u"Wie wird das Wetter heute Nacht?"_s, at(13, 15));
    // One newline ends the heading and one starts each of the five lines. The night span begins at
    // 21:00, but the first hour present is 22:00, so the steps of two run 22, 0, 2, 4, 6.
    EXPECT_EQ(text.count(u'\n'), 6) << text.toStdString();
    for (const char* clock : {"**22:00**", "**00:00**", "**02:00**", "**04:00**", "**06:00**"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(clock))) << clock;
}

TEST_F(WeatherAnswers, PastHoursFallBackToTheDay) {
    // The hours start at 14:00, so none falls in the forenoon and the answer uses the line for the
    // whole day instead.
    const WeatherTool::Forecast forecast{.place = u"Berlin, Deutschland"_s, .days = threeDays().days,
                                         .hours = evening({}).hours};
    EXPECT_EQ(answer(forecast, u"Wie war das Wetter heute Vormittag?"_s, at(13, 15)),
              u"**Wetter in Berlin:**\n\n☀️ **Heute**, 13. Dez.: sonnig, 2 bis 7 °C"_s);
}

TEST_F(WeatherAnswers, TheTimeMayComeFromTheQuestionBefore) {
    WeatherTool::Forecast week{.place = u"Hamburg, Deutschland"_s};
    for (int date = 9; date <= 15; ++date)
        week.days.append(day(date, 2, 0, 4, 0, 20));
    const QDateTime wednesday = at(9, 10);
    // The question itself names no time, so the weekend comes from the question before, while the
    // wish for wind comes from this one.
    const QString withWind = answer(week, u"Und wie windig?"_s, wednesday, u"Wetter am Wochenende"_s);
    EXPECT_TRUE(withWind.startsWith(u"**Am Wochenende in Hamburg:**\n"_s));
    EXPECT_EQ(withWind.count(u"💨"_s), 2);
    // The other way round, wind in the question before has no effect; only its time is taken over.
    const QString withoutWind =
        answer(week, u"Wetter in Hamburg"_s, wednesday, u"Wie windig wird es am Wochenende?"_s);
    EXPECT_TRUE(withoutWind.startsWith(u"**Am Wochenende in Hamburg:**\n"_s));
    EXPECT_FALSE(withoutWind.contains(u"💨"_s));
}

TEST_F(WeatherAnswers, NoDaysInTheSpanIsOneSentence) {
    EXPECT_EQ(answer(threeDays(), u"Wetter am Donnerstag"_s, sundayMorning),
              u"Für diesen Zeitraum gibt es noch keine Vorhersage (höchstens 14 Tage im Voraus)."_s);
    EXPECT_EQ(answer(WeatherTool::Forecast{}, u"Wetter?"_s, sundayMorning),
              u"Für diesen Zeitraum gibt es noch keine Vorhersage (höchstens 14 Tage im Voraus)."_s);
}

TEST_F(WeatherAnswers, EnglishAndSwedish) {
    {
        // The block ends this guard before the Swedish one is made, so the two never overlap.
        const UiLanguage english(Lang::en);
        EXPECT_EQ(answer(threeDays(), u"What's the weather like?"_s, sundayMorning, {}, Lang::en),
                  u"**Weather in Berlin:**\n"
                  u"\n☀️ **Today**, 13 Dec: sunny, 2 to 7 °C"
                  u"\n🌧️ **Tomorrow**, 14 Dec: rain, 3 to 6 °C, 2.5 mm, gale gusts up to 62 km/h"
                  u"\n☁️ **Tuesday**, 15 Dec: overcast, 1 to 7 °C"
                  u"\n\nWarmest: Today at 7 °C."_s);
    }
    const UiLanguage swedish(Lang::sv);
    // Swedish wind is in metres per second: 25 / 3.6 = 6.9 becomes 7, and 62 / 3.6 = 17.2 becomes
    // 17.
    EXPECT_EQ(answer(threeDays(), u"Hur blåsigt blir det i morgon?"_s, sundayMorning, {}, Lang::sv),
              u"**Väder i Berlin:**\n"
              u"\n🌧️ **I morgon**, 14 dec.: regn, 3 till 6 °C, 2,5 mm"
              u"\n💨 måttlig vind (7 m/s från väst), byar upp till 17 m/s"_s);
}

TEST(WeatherWind, WordsDirectionsAndSpeeds) {
    const UiLanguage german(Lang::de);
    const std::pair<qint64, QString> words[] = {
        {11, u"schwacher Wind"_s}, {12, u"mäßiger Wind"_s},  {28, u"mäßiger Wind"_s}, {29, u"frischer bis starker Wind"_s},
        {49, u"frischer bis starker Wind"_s}, {50, u"stürmisch"_s}, {74, u"stürmisch"_s}, {75, u"Sturm"_s},
    };
    for (const auto& [speed, word] : words)
        EXPECT_EQ(WeatherReport::windWord(speed), word) << speed;

    // Eight sectors of 45 degrees are each centred on their direction, so North runs from 337.5 up
    // to, but not including, 22.5. Values outside the circle wrap: -90 is 270, and 855 less two
    // turns is 135.
    const std::pair<double, QString> directions[] = {
        {0, u"Nord"_s}, {22.4, u"Nord"_s}, {337.5, u"Nord"_s}, {359, u"Nord"_s}, {-10, u"Nord"_s},
        {22.5, u"Nordost"_s}, {180, u"Süd"_s}, {250, u"West"_s}, {-90, u"West"_s}, {720 + 135, u"Südost"_s},
    };
    for (const auto& [degrees, word] : directions)
        EXPECT_EQ(WeatherReport::direction(degrees), word) << degrees;
    EXPECT_EQ(WeatherReport::direction(std::nullopt), std::nullopt);

    // Without a direction the text leaves out where the wind comes from. With a wind of 20, gusts
    // are left out at 29 and named at 30.
    EXPECT_EQ(WeatherReport::windText(20, 29, std::nullopt, Lang::de), u"mäßiger Wind (20 km/h)"_s);
    EXPECT_EQ(WeatherReport::windText(20, 30, std::nullopt, Lang::de), u"mäßiger Wind (20 km/h), Böen bis 30 km/h"_s);
    EXPECT_EQ(WeatherReport::speed(9, Lang::sv), u"3 m/s"_s);
    EXPECT_EQ(WeatherReport::speed(62, Lang::sv), u"17 m/s"_s);
    EXPECT_EQ(WeatherReport::speed(62, Lang::en), u"62 km/h"_s);
}
