/*
 * Recognises questions about the user's own body measurements in German, English and Swedish, and
 * answers them with a fixed sentence saying that health data can't be read on this computer.
 * metric() lower-cases the message, turns away what is not about the user, and then tries groups
 * of patterns in a fixed order in which the first hit decides. One of those groups is a table of
 * measurements, built once and shared by the pattern caches, the lookup and word(). The order of
 * the checks and the order of the table rows are both part of the behaviour, because many patterns
 * overlap.
 */
#include "tools/personal/HealthTool.h"

#include "engine/ClauseReader.h"
#include "engine/Lang.h"
#include "engine/MessageText.h"
#include "platform/text/Regex.h"

using namespace Qt::Literals::StringLiterals;

namespace HealthTool {

namespace {

// Builds the rows that catalog() keeps. A row's keys are alternatives of one regular expression,
// tested against lower-cased text, so they have to be written in lower case. Its id travels inside
// the Metric and is what word() searches for, so it must be unique.
std::vector<Entry> buildCatalog() {
    const QString beats = Lang::t(u"Schläge/Min."_s, u"bpm"_s, u"slag/min"_s);
    const QString perHour = Lang::t(u"pro Stunde"_s, u"per hour"_s, u"per timme"_s);
    // The rows append the rest of a HealthKit quantity type name to this prefix, so "BodyMass"
    // becomes "HKQuantityTypeIdentifierBodyMass".
    const QString q = u"HKQuantityTypeIdentifier"_s;
    // Row order decides between overlapping keys: "blutzucker" also contains the "zucker" of the
    // sugar row, and is read as glucose because that row stands earlier. The number after the two
    // units converts the first into the second: walking speed has 3.6, so 1.5 m/s is 5.4 km/h, and
    // the percentages have 100, since HealthKit holds them as fractions, 0.23 for 23 %. The
    // lookarounds keep a key to one sense of a word: "how much water did i drink" hits the water
    // row, "i have to water the plants" does not.
    return {
        {u"bp"_s, q + u"BloodPressureSystolic"_s, u"Blutdruck"_s, u"Blood pressure"_s, u"Blodtryck"_s,
         u"mmHg"_s, u"mmHg"_s, 1, 0, Kind::latest, u"blutdruck|blood pressure|blodtryck"_s},
        {u"glucose"_s, q + u"BloodGlucose"_s, u"Blutzucker"_s, u"Blood glucose"_s, u"Blodsocker"_s,
         u"mg/dL"_s, u"mg/dl"_s, 1, 0, Kind::latest, u"blutzucker|glukose|glucose|blood sugar|blodsocker"_s},
        {u"weight"_s, q + u"BodyMass"_s, u"Gewicht"_s, u"Weight"_s, u"Vikt"_s,
         u"kg"_s, u"kg"_s, 1, 1, Kind::latest,
         u"gewicht|wiege ich|gewogen|abgenommen|zugenommen|weight|weigh|vikt|väger"_s},
        {u"bmi"_s, q + u"BodyMassIndex"_s, u"BMI"_s, u"BMI"_s, u"BMI"_s,
         u"count"_s, QString(), 1, 1, Kind::latest, u"\\bbmi\\b|body.?mass.?index"_s},
        {u"bodyfat"_s, q + u"BodyFatPercentage"_s, u"Körperfett"_s, u"Body fat"_s, u"Kroppsfett"_s,
         u"%"_s, u"%"_s, 100, 1, Kind::latest, u"körperfett|fettanteil|body fat|kroppsfett"_s},
        {u"lean"_s, q + u"LeanBodyMass"_s, u"Magermasse"_s, u"Lean body mass"_s, u"Fettfri massa"_s,
         u"kg"_s, u"kg"_s, 1, 1, Kind::latest, u"magermasse|muskelmasse|lean (body )?mass|fettfri"_s},
        {u"height"_s, q + u"Height"_s, u"Größe"_s, u"Height"_s, u"Längd"_s,
         u"cm"_s, u"cm"_s, 1, 0, Kind::latest,
         u"wie groß bin|körpergröße|my height|how tall am|hur lång är jag"_s},
        {u"waist"_s, q + u"WaistCircumference"_s, u"Taillenumfang"_s, u"Waist"_s, u"Midjemått"_s,
         u"cm"_s, u"cm"_s, 1, 0, Kind::latest, u"taille|bauchumfang|waist|midja"_s},
        {u"bodytemp"_s, q + u"BodyTemperature"_s, u"Körpertemperatur"_s, u"Body temperature"_s,
         u"Kroppstemperatur"_s, u"degC"_s, u"°C"_s, 1, 1, Kind::latest,
         u"fieber|körpertemperatur|body temperature|fever|feber|kroppstemperatur"_s},
        {u"vo2"_s, q + u"VO2Max"_s, u"Cardiofitness (VO₂max)"_s, u"Cardio fitness (VO₂max)"_s,
         u"Konditionsnivå (VO₂max)"_s, u"ml/kg·min"_s, u"ml/kg·min"_s, 1, 1, Kind::latest,
         u"vo2|vo₂|cardio.?fitness|kondition|fitnesslevel|syreupptag"_s},
        {u"walkhr"_s, q + u"WalkingHeartRateAverage"_s, u"Puls beim Gehen"_s, u"Walking heart rate"_s,
         u"Puls vid gång"_s, u"count/min"_s, beats, 1, 0, Kind::avg,
         u"puls beim gehen|gehpuls|walking heart|puls vid gång"_s},
        {u"recovery"_s, q + u"HeartRateRecoveryOneMinute"_s, u"Herzfrequenz-Erholung"_s,
         u"Heart rate recovery"_s, u"Pulsåterhämtning"_s, u"count/min"_s, beats, 1, 0, Kind::latest,
         u"erholung|recovery|återhämtning"_s},
        {u"afib"_s, q + u"AtrialFibrillationBurden"_s, u"Vorhofflimmern-Anteil"_s, u"AFib history"_s,
         u"Förmaksflimmer"_s, u"%"_s, u"%"_s, 100, 1, Kind::latest, u"vorhofflimmern|afib|förmaksflimmer"_s},
        {u"breathdist"_s, q + u"AppleSleepingBreathingDisturbances"_s, u"Atemstörungen im Schlaf"_s,
         u"Breathing disturbances"_s, u"Andningsstörningar"_s, u"count"_s, perHour, 1, 1, Kind::avg,
         u"atemstörung|atemaussetzer|apnoe|schnarch|breathing disturbance|apnea|andningsstörning|apné"_s},
        {u"exercise"_s, q + u"AppleExerciseTime"_s, u"Trainingsminuten"_s, u"Exercise minutes"_s,
         u"Träningsminuter"_s, u"min"_s, u"Min."_s, 1, 0, Kind::sum,
         u"trainingsminuten|bewegungsminuten|trainingszeit|exercise (minutes|time)|träningsminuter"_s},
        {u"stand"_s, q + u"AppleStandTime"_s, u"Stehminuten"_s, u"Stand minutes"_s, u"Ståminuter"_s,
         u"min"_s, u"Min."_s, 1, 0, Kind::sum,
         u"stehminuten|gestanden|stand (time|minutes)|ståminuter|stått"_s},
        {u"flights"_s, q + u"FlightsClimbed"_s, u"Etagen gestiegen"_s, u"Flights climbed"_s, u"Våningar"_s,
         u"count"_s, QString(), 1, 0, Kind::sum, u"etagen|stockwerke|treppen|flights|våningar|trappor"_s},
        {u"basal"_s, q + u"BasalEnergyBurned"_s, u"Ruheenergie"_s, u"Resting energy"_s, u"Vilenergi"_s,
         u"kcal"_s, u"kcal"_s, 1, 0, Kind::sum,
         u"ruheenergie|grundumsatz|resting energy|basal|vilo?energi"_s},
        {u"cycling"_s, q + u"DistanceCycling"_s, u"Radstrecke"_s, u"Cycling distance"_s, u"Cykelsträcka"_s,
         u"km"_s, u"km"_s, 1, 1, Kind::sum,
         u"rad gefahren|fahrrad|radfahren|radstrecke|cycling|cycled|cyklat|cykla"_s},
        {u"swimming"_s, q + u"DistanceSwimming"_s, u"Schwimmstrecke"_s, u"Swimming distance"_s,
         u"Simsträcka"_s, u"m"_s, u"m"_s, 1, 0, Kind::sum,
         u"geschwommen|schwimmstrecke|swim|simmat|simsträcka"_s},
        {u"walkspeed"_s, q + u"WalkingSpeed"_s, u"Gehgeschwindigkeit"_s, u"Walking speed"_s,
         u"Gånghastighet"_s, u"m/s"_s, u"km/h"_s, 3.6, 1, Kind::avg,
         u"gehgeschwindigkeit|gehtempo|walking speed|gånghastighet"_s},
        {u"steplength"_s, q + u"WalkingStepLength"_s, u"Schrittlänge"_s, u"Step length"_s, u"Steglängd"_s,
         u"cm"_s, u"cm"_s, 1, 0, Kind::avg, u"schrittlänge|step length|steglängd"_s},
        {u"asymmetry"_s, q + u"WalkingAsymmetryPercentage"_s, u"Gang-Asymmetrie"_s, u"Walking asymmetry"_s,
         u"Gångasymmetri"_s, u"%"_s, u"%"_s, 100, 1, Kind::avg, u"asymmetrie|asymmetry|asymmetri"_s},
        {u"steadiness"_s, q + u"AppleWalkingSteadiness"_s, u"Gangsicherheit"_s, u"Walking steadiness"_s,
         u"Gångstabilitet"_s, u"%"_s, u"%"_s, 100, 0, Kind::latest, u"gangsicherheit|steadiness|gångstabilitet"_s},
        {u"daylight"_s, q + u"TimeInDaylight"_s, u"Zeit im Tageslicht"_s, u"Time in daylight"_s,
         u"Tid i dagsljus"_s, u"min"_s, u"Min."_s, 1, 0, Kind::sum,
         u"tageslicht|draußen gewesen|daylight|dagsljus"_s},
        {u"noise"_s, q + u"EnvironmentalAudioExposure"_s, u"Umgebungslautstärke"_s, u"Environmental noise"_s,
         u"Omgivningsljud"_s, u"dBASPL"_s, u"dB"_s, 1, 0, Kind::avg,
         u"lärm|umgebungslautstärke|umgebungsgeräusch|noise|ljudnivå|buller"_s},
        {u"headphone"_s, q + u"HeadphoneAudioExposure"_s, u"Kopfhörer-Lautstärke"_s, u"Headphone audio"_s,
         u"Hörlursljud"_s, u"dBASPL"_s, u"dB"_s, 1, 0, Kind::avg, u"kopfhörer|headphone|hörlurar"_s},
        {u"water"_s, q + u"DietaryWater"_s, u"Getrunkenes Wasser"_s, u"Water"_s, u"Vatten"_s,
         u"L"_s, u"l"_s, 1, 1, Kind::sum, u"wasser getrunken|getrunken|trinkmenge|vatten|druckit|"
         // "water the plants" is a verb
         "(?<!\\bto )\\bwater\\b(?!\\s+(?:the|my|our|your|his|her|their|these|those|them|it|plants?|flowers?|garden|lawn)\\b)"_s},
        {u"caffeine"_s, q + u"DietaryCaffeine"_s, u"Koffein"_s, u"Caffeine"_s, u"Koffein"_s,
         u"mg"_s, u"mg"_s, 1, 0, Kind::sum, u"koffein|caffeine"_s},
        {u"kcalin"_s, q + u"DietaryEnergyConsumed"_s, u"Aufgenommene Kalorien"_s, u"Calories eaten"_s,
         u"Intagna kalorier"_s, u"kcal"_s, u"kcal"_s, 1, 0, Kind::sum,
         u"gegessen|aufgenommen|eaten|consumed|ätit|intag"_s},
        {u"protein"_s, q + u"DietaryProtein"_s, u"Eiweiß"_s, u"Protein"_s, u"Protein"_s,
         u"g"_s, u"g"_s, 1, 0, Kind::sum, u"eiweiß|protein"_s},
        {u"carbs"_s, q + u"DietaryCarbohydrates"_s, u"Kohlenhydrate"_s, u"Carbohydrates"_s, u"Kolhydrater"_s,
         u"g"_s, u"g"_s, 1, 0, Kind::sum, u"kohlenhydrat|carb|kolhydrat"_s},
        {u"sugar"_s, q + u"DietarySugar"_s, u"Zucker"_s, u"Sugar"_s, u"Socker"_s,
         u"g"_s, u"g"_s, 1, 0, Kind::sum, u"zucker gegessen|zucker|sugar|socker"_s},
        {u"fat"_s, q + u"DietaryFatTotal"_s, u"Fett"_s, u"Fat"_s, u"Fett"_s,
         u"g"_s, u"g"_s, 1, 0, Kind::sum, u"fett gegessen|fat eaten|fett ätit"_s},
        {u"alcohol"_s, q + u"NumberOfAlcoholicBeverages"_s, u"Alkoholische Getränke"_s, u"Alcoholic drinks"_s,
         u"Alkoholdrycker"_s, u"count"_s, QString(), 1, 0, Kind::sum, u"alkohol|alcohol|drinks"_s},
        {u"falls"_s, q + u"NumberOfTimesFallen"_s, u"Stürze"_s, u"Falls"_s, u"Fall"_s,
         u"count"_s, QString(), 1, 0, Kind::sum,
         // "Falls ich …" is the German "if", "das Fell" a coat and "Absturz" a crash
         u"gestürzt|stürze|\\bsturz\\b|(?<!\\b(?:das|dem|des|sein|ihr|mein|dein) )\\bfell\\b|"
         "\\bfalls\\b(?!\\s+(?:ich|du|er|sie|es|wir|ihr|man|das|der|die|dem|den|jemand|nicht|nötig|möglich|noch|mal|ja)\\b)|"
         "fallit"_s},
        {u"uv"_s, q + u"UVExposure"_s, u"UV-Belastung"_s, u"UV exposure"_s, u"UV-exponering"_s,
         u"count"_s, QString(), 1, 0, Kind::avg, u"\\buv\\b"_s},
        {u"effort"_s, q + u"PhysicalEffort"_s, u"Körperliche Anstrengung"_s, u"Physical effort"_s,
         u"Fysisk ansträngning"_s, u"kcal/hr·kg"_s, u"MET"_s, 1, 1, Kind::avg,
         u"anstrengung|physical effort|ansträngning"_s},
    };
}

// The catalog's keys, compiled once, in catalog order.
const std::vector<Regex>& catalogKeys() {
    // Position i here belongs to row i of catalog(), and catalogMetric() relies on that. A row
    // must therefore not be skipped or sorted in this loop.
    static const std::vector<Regex> keys = [] {
        std::vector<Regex> compiled;
        for (const Entry& entry : catalog())
            compiled.emplace_back(entry.keys);
        return compiled;
    }();
    return keys;
}

// Any of the catalog's keys: one pattern to rule the catalog out, so the keys one by one are
// compiled only when some metric is named.
const Regex& anyCatalogKey() {
    // Matches exactly when at least one row's keys match, so a miss here settles the question for
    // the whole table with a single test.
    static const Regex any = [] {
        QStringList alternatives;
        // Each row goes into its own non-capturing group, which keeps its alternatives together in
        // the joined pattern. Capturing groups such as the one in "lean (body )?mass" are numbered
        // across all rows there, so a key with a numbered backreference would work alone but point
        // to the wrong group here.
        for (const Entry& entry : catalog())
            alternatives.append(u"(?:"_s + entry.keys + u')');
        return Regex(alternatives.join(u'|'));
    }();
    return any;
}

// Returns the first row in table order whose keys occur in the text, as a Metric carrying that
// row's id. It expects text that is already lower-cased.
std::optional<Metric> catalogMetric(const QString& lower) {
    if (!anyCatalogKey().matches(lower))
        return std::nullopt;
    const std::vector<Entry>& entries = catalog();
    // Walks the rows and their compiled keys by the same index. The first call to catalogKeys()
    // compiles the keys of all rows, not just those up to the hit.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (catalogKeys()[i].matches(lower))
            return Metric::catalog(entries[i].id);
    }
    // Formally needed only: once the joined pattern has matched, one of the rows has matched in
    // the loop.
    return std::nullopt;
}

// A first-person form of German, English or Swedish. The English "i" counts only beside a
// verb, since the Swedish "i" means "in".
bool speaksOfThemselves(const QString& lower) {
    // These words are enough by themselves. "mein\w*" takes in the inflected forms such as "meine"
    // and "meinen", and the optional apostrophes accept "ive" as well as "i've".
    static const Regex firstPersonWord(u"\\b(ich|mein\\w*|mir|mich|my|me|mine|myself|i'?ve|i'?m|i'?d|jag|mig|min|mitt|mina)\\b"_s);
    // Catches the inverted order of questions: "how much did i walk" passes through "did i".
    static const Regex questionWithI(u"\\b(did|do|have|had|am|was|were|should|can|could|will|would) i\\b"_s);
    // Catches the order of statements, such as "i slept". "hur var sömnen i natt" matches none of
    // the three patterns, because "natt" is not among the verbs and no other first-person word is
    // present.
    static const Regex iWithVerb(u"\\bi (am|was|have|had|did|do|slept|sleep|walked|walk|ran|run|burned|burnt|weigh|drank|drink|ate|eat|took|take|got|get|feel|felt)\\b"_s);
    return firstPersonWord.matches(lower) || questionWithI.matches(lower) || iWithVerb.matches(lower);
}

// The user speaking of themselves: then the catalog and workouts come first.
std::optional<Metric> personalMetric(const QString& lower) {
    static const Regex personalWord(u"\\b(ich|mein\\w*|mir|mich|hab\\w*|bin|war|i|my|me|i'?ve|did i|jag|min|mitt|mina|har|var)\\b"_s);
    static const Regex workoutWords(u"trainings?\\b|workouts?|trainiert|sport gemacht|sporteinheit|joggen war|träning|tränat|träningspass"_s);
    if (!personalWord.matches(lower))
        return std::nullopt;
    // Tried before the workout words and, through metric(), before generalMetric(), so the
    // narrower reading wins: "mein puls beim gehen" becomes the walking heart rate, while "mein
    // puls" finds no row and ends up as heart.
    if (std::optional<Metric> measure = catalogMetric(lower))
        return measure;
    if (workoutWords.matches(lower))
        return Metric{Metric::Case::workouts};
    return std::nullopt;
}

// Covers the metrics that have no row in the table. It does not itself ask for a personal word,
// except for calories, and relies on metric() having checked that first.
std::optional<Metric> generalMetric(const QString& lower) {
    static const Regex stepWords(u"schritte|steps|steg\\b|stegen"_s);
    static const Regex heartWords(u"puls|herzfrequenz|herzschlag|heart rate|pulse|hjärtfrekvens"_s);
    static const Regex sleepWords(u"geschlafen|schlaf|sleep|slept|sömn|sovit|sov\\b"_s);
    static const Regex calorieWords(u"aktivkalorien|kalorien verbrannt|kalorien|active energy|calories|kalorier"_s);
    // Stricter than speaksOfThemselves(): "sag mir, wie viele kalorien hat ein apfel" gets past
    // that check through "mir", but contains none of these words and so is not taken for burned
    // energy.
    static const Regex ownOrToday(u"\\b(ich|i|jag|mein|my|min)\\b|heute|today|idag"_s);
    static const Regex distanceWords(u"(wie weit|wie viele kilometer|wie viel).*(gelaufen|gegangen)|how far.*(walk|run)|distance.*(walk|ran)|hur långt.*(gått|sprungit)"_s);
    // Has to come before the distance check: "wie viele schritte bin ich gelaufen" also fits "wie
    // viel … gelaufen" and would otherwise be read as a distance.
    if (stepWords.matches(lower))
        return Metric{Metric::Case::steps};
    if (heartWords.matches(lower))
        return Metric{Metric::Case::heart};
    if (sleepWords.matches(lower))
        return Metric{Metric::Case::sleep};
    // Calories alone ("Wie viele Kalorien hat ein Apfel?") are a nutrition question.
    if (calorieWords.matches(lower) && ownOrToday.matches(lower))
        return Metric{Metric::Case::energy};
    if (distanceWords.matches(lower))
        return Metric{Metric::Case::distance};
    return std::nullopt;
}

}

// Builds the table on first use and returns the same one from then on. As a local static it is
// ready whenever the pattern caches, themselves local statics, ask for it, whatever the order of
// the calls.
const std::vector<Entry>& catalog() {
    static const std::vector<Entry> entries = buildCatalog();
    return entries;
}

// Names the measurement a message asks about, or nothing if the message is not claimed. The checks
// run from special to general and the first hit returns, so moving one changes the result for
// messages that fit several.
std::optional<Metric> metric(const QString& message) {
    // Too broad to claim a message, with words like "nacht" and "watch"; it merely gives the
    // warning words below their context.
    static const Regex healthHint(u"herz|puls|nacht|schlaf|health|gesundheit|watch|vital|heart|night|sleep|hjärt|natt|sömn|hälsa"_s);
    static const Regex vitalWords(u"vitalwerte|vitals|vitaldaten|atemfrequenz|atmung|sauerstoff|spo2|blutsauerstoff|hrv|herzfrequenzvariabilität|variabilität|handgelenktemperatur|respiratory|oxygen|wrist temperature|andningsfrekvens|syremättnad|vitalvärden"_s);
    static const Regex warningWords(u"warnung|gewarnt|meldung|ungewöhnlich|auffällig|abweichung|zu hoch|zu niedrig|unregelmäßig|warning|unusual|abnormal|too high|irregular|varning|ovanlig|för hög"_s);
    static const Regex overviewWords(u"gesundheit\\w*\\s*(übersicht|überblick|daten|zusammenfassung|bericht)|health.?(übersicht|überblick|daten|summary|overview|report)|alle (health|gesundheits)|wie gesund|hälso(översikt|data|sammanfattning)"_s);
    const QString lower = MessageText::lowerCased(message);
    // No health data here: only questions about the user's own measurements are claimed,
    // every other one ("Stört Koffein den Schlaf?", "How can I sleep better?") goes on to the model.
    if (!speaksOfThemselves(lower) || ClauseReader::asksHowTo(message))
        return std::nullopt;
    const bool hint = healthHint.matches(lower);
    // Must precede generalMetric(): "herzfrequenzvariabilität" contains "herzfrequenz" and would
    // be taken for a plain heart rate question.
    if (vitalWords.matches(lower))
        return Metric{Metric::Case::vitals};
    // "war mein puls heute nacht zu hoch" has both a hint and a warning word and becomes vitals
    // rather than heart. "ist mein blutdruck zu hoch" has no hint word, so it goes on to the table
    // and finds the blood pressure row.
    if (hint && warningWords.matches(lower))
        return Metric{Metric::Case::vitals};
    // Before the table, so that a request for a health summary which also mentions a weight still
    // gets the overview.
    if (overviewWords.matches(lower))
        return Metric{Metric::Case::overview};
    if (std::optional<Metric> personal = personalMetric(lower))
        return personal;
    return generalMetric(lower);
}

// The parameters are unnamed because the reply is the same for every metric, and nothing is
// written to the log. The co_return makes this a coroutine, as the QCoro::Task return type
// requires.
QCoro::Task<QString> answer(Metric, QString, bool, ResearchLog&) {
    co_return Lang::t(u"Auf Gesundheitsdaten habe ich auf diesem Computer keinen Zugriff."_s,
                      u"I have no access to health data on this computer."_s,
                      u"Jag har ingen åtkomst till hälsodata på den här datorn."_s);
}

// Looks up the German name of a table row by the id that catalogMetric() puts into a Metric. The
// comparison is exact, including case.
QString word(const QString& id) {
    for (const Entry& entry : catalog()) {
        if (entry.id == id)
            return entry.de;
    }
    // Reached for an id without a row, the empty one included, so the caller gets a usable word in
    // any case.
    return u"Health"_s;
}

}
