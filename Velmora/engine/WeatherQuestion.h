#pragma once

#include <QString>

// Whether a message asks about the weather, read from what it asks (RequestReading) sentence by
// sentence.
//
// A sentence asks about the weather when it asks (a question, a wish to know, a command or a
// terse "Wetter in Köln") and the weather is what it asks about: a forecast word or a weather
// verb ("Wie wird das Wetter?", "Regnet es?"), or a weather condition with a time, a place or
// "outside" ("Wird es morgen bewölkt?", "Is it cold outside?").
// No weather request:
//   - a stated fact: "The weather in Seattle is always gray.", "The forecast says snow";
//   - a condition: "Wenn es morgen regnet, fällt das Grillen aus, oder?";
//   - weather as the circumstance of another question: "Welche Jacke bei 5 Grad und
//     Nieselregen?", "What can kids do on a rainy day?";
//   - a question about meaning, words, authorship, reasons or how to do something: "Was
//     bedeutet Sturm und Drang?", "Who wrote Snow White?", "Hur förbereder man ett hus för storm?";
//   - a name ("Snow White", "Sturm und Drang") or the body ("body temperature", "har 39 i
//     temperatur").
namespace WeatherQuestion {
bool asks(const QString& message);
// A word that names the weather, in lower case: "regen", "snowy", "vädret", "bewölkt".
bool isWeatherWord(const QString& lowerWord);
// A word of time that can stand where a place could, in lower case: "morgen", "weekend", "helgen".
bool isTimeWord(const QString& lowerWord);
}
