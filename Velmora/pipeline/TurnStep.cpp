/*
 * Turns a step of a chat turn into two texts: a name spelled like its enumerator and, for some
 * steps, the line the working answer shows meanwhile. Both functions are plain switches that hold
 * no state, so they can be called in any order. A new step needs a case in each of them; without
 * one it quietly gets a null name and no status line. The weather step has none here because its
 * worker shows a line itself once the place is settled.
 */
#include "pipeline/TurnStep.h"

#include "engine/ChatTasks.h"
#include "engine/Lang.h"

using namespace Qt::Literals::StringLiterals;

namespace TurnSteps {

// The switch has no default, so a compiler with switch warnings on can point out an enumerator
// without a case. The strings are written by hand and must be changed along with a renamed
// enumerator.
QString toString(TurnStep step) {
    switch (step) {
    case TurnStep::image: return u"image"_s;
    case TurnStep::mailReading: return u"mailReading"_s;
    case TurnStep::mailWriting: return u"mailWriting"_s;
    case TurnStep::document: return u"document"_s;
    case TurnStep::remember: return u"remember"_s;
    case TurnStep::receipt: return u"receipt"_s;
    case TurnStep::webPage: return u"webPage"_s;
    case TurnStep::shortcut: return u"shortcut"_s;
    case TurnStep::health: return u"health"_s;
    case TurnStep::music: return u"music"_s;
    case TurnStep::call: return u"call"_s;
    case TurnStep::message: return u"message"_s;
    case TurnStep::photos: return u"photos"_s;
    case TurnStep::contacts: return u"contacts"_s;
    case TurnStep::paymentPlan: return u"paymentPlan"_s;
    case TurnStep::yearQuestion: return u"yearQuestion"_s;
    case TurnStep::completeTask: return u"completeTask"_s;
    case TurnStep::taskList: return u"taskList"_s;
    case TurnStep::event: return u"event"_s;
    case TurnStep::reminder: return u"reminder"_s;
    case TurnStep::agenda: return u"agenda"_s;
    case TurnStep::places: return u"places"_s;
    case TurnStep::route: return u"route"_s;
    case TurnStep::weather: return u"weather"_s;
    case TurnStep::searchFilter: return u"searchFilter"_s;
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is then
    // a null QString.
    return {};
}

// Texts are passed to Lang::t in the order German, English, Swedish. The line is built anew on
// each call, so none is kept from an earlier language.
std::optional<QString> statusLine(TurnStep step) {
    switch (step) {
    case TurnStep::image:
        return Lang::t(u"Male das Bild … (das dauert einen Moment)"_s, u"Creating the image … (this takes a moment)"_s,
                       u"Skapar bilden … (det tar en stund)"_s);
    case TurnStep::mailReading:
        return Lang::t(u"Schaue in deine Mails …"_s, u"Checking your mail …"_s, u"Kollar din e-post …"_s);
    case TurnStep::mailWriting:
        return Lang::t(u"Schreibe die Mail …"_s, u"Writing the email …"_s, u"Skriver mejlet …"_s);
    case TurnStep::document:
        return Lang::t(u"Erstelle …"_s, u"Creating …"_s, u"Skapar …"_s);
    case TurnStep::remember:
        return Lang::t(u"Merke mir das …"_s, u"Remembering …"_s, u"Kommer ihåg …"_s);
    case TurnStep::receipt:
        return Lang::t(u"Lese den Beleg aus …"_s, u"Reading the receipt …"_s, u"Läser av kvittot …"_s);
    case TurnStep::webPage:
        return Lang::t(u"Lese die Webseite …"_s, u"Reading the web page …"_s, u"Läser webbsidan …"_s);
    case TurnStep::health:
        // This computer has no Health app; the line names what is looked for instead.
        return Lang::t(u"Schaue nach Gesundheitsdaten …"_s, u"Checking health data …"_s, u"Kollar hälsodata …"_s);
    case TurnStep::message:
        return Lang::t(u"Schreibe die Nachricht …"_s, u"Writing the message …"_s, u"Skriver meddelandet …"_s);
    case TurnStep::photos:
        return Lang::t(u"Schaue in deine Fotos …"_s, u"Checking your photos …"_s, u"Kollar dina bilder …"_s);
    case TurnStep::contacts:
        return Lang::t(u"Schaue in deine Kontakte …"_s, u"Checking your contacts …"_s, u"Kollar dina kontakter …"_s);
    case TurnStep::completeTask:
        return Lang::t(u"Hake ab …"_s, u"Checking off …"_s, u"Bockar av …"_s);
    case TurnStep::taskList:
        return Lang::t(u"Schaue in deine Aufgaben …"_s, u"Checking your tasks …"_s, u"Kollar dina uppgifter …"_s);
    case TurnStep::event:
        return Lang::t(u"Trage den Termin ein …"_s, u"Adding the event …"_s, u"Lägger in händelsen …"_s);
    case TurnStep::reminder:
        return Lang::t(u"Lege Erinnerung an …"_s, u"Adding reminder …"_s, u"Skapar påminnelse …"_s);
    case TurnStep::agenda:
        return Lang::t(u"Schaue in den Kalender …"_s, u"Checking your calendar …"_s, u"Kollar kalendern …"_s);
    case TurnStep::places:
        return Lang::t(u"Suche in OpenStreetMap …"_s, u"Searching OpenStreetMap …"_s, u"Söker i OpenStreetMap …"_s);
    case TurnStep::route:
        return Lang::t(u"Berechne die Route …"_s, u"Calculating the route …"_s, u"Beräknar rutten …"_s);
    case TurnStep::searchFilter:
        // The wording comes from the label ChatTasks has for this Art, so a changed label shows up
        // here too; only the ellipsis is added.
        return ChatTasks::label(Art::suchfilter) + u" …"_s;
    // The weather answer shows its line only once it knows the place.
    case TurnStep::weather:
    // These steps fall through to none on purpose. Listing them keeps a silent step apart from one
    // whose case was forgotten.
    case TurnStep::shortcut:
    case TurnStep::music:
    case TurnStep::call:
    case TurnStep::paymentPlan:
    case TurnStep::yearQuestion:
        return std::nullopt;
    }
    return std::nullopt;
}

}
