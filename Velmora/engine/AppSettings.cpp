/*
 * Holds the conversation settings in memory and mirrors them to a settings file. The constructor
 * loads each value once; from then on getters answer from the members. A setter writes the file,
 * replaces the member and then emits its signal if the value differs. Whether the write worked is
 * tracked apart from that, so after a failed write the new value still applies in memory.
 */
#include "engine/AppSettings.h"

#include "platform/store/UserDefaults.h"
#include "tools/web/LocationPreference.h"

#include <utility>

namespace {
// These names are the link to values already stored: under a renamed key, an earlier value is no
// longer found.
const QString instructionsKey = QStringLiteral("instructions");
const QString useToolsKey = QStringLiteral("useTools");
const QString useWikiKey = QStringLiteral("useWiki");
const QString useWebKey = QStringLiteral("useWeb");
const QString autoUpdateKey = QStringLiteral("autoUpdate");

// A missing value or one of another type yields the default text.
QString storedInstructions(const QSettings& settings) {
    const QVariant value = settings.value(instructionsKey);
    return value.typeId() == QMetaType::QString ? value.toString() : AppSettings::defaultInstructions;
}
}

const QString AppSettings::defaultInstructions = QStringLiteral(
    "Antworte kurz, freundlich und sachlich in der Sprache des Nutzers (Deutsch, Englisch oder "
    "Schwedisch). Wenn der Nutzer etwas über sich erzählt, reagiere mit einem freundlichen Satz. "
    "Für Datum, Wetter, Rechnen und Fakten nutze die passenden Tools und erfinde nichts. Wenn ein "
    "Tool keine Daten liefert, sage das. Führe Tool-Aufrufe sofort aus und frage nie nach einer "
    "Bestätigung. Wenn kein Ort genannt wird, nimm den Wohnort aus dem Kontext.");

AppSettings& AppSettings::shared() {
    static AppSettings instance(UserDefaults::defaultFilePath());
    return instance;
}

// m_settings has to stay declared before the value members, since their initialisers read through
// it and members are initialised in declaration order.
AppSettings::AppSettings(const QString& settingsFile, QObject* parent)
    : QObject(parent),
      m_settings(UserDefaults::open(settingsFile)),
      m_instructions(storedInstructions(*m_settings)),
      m_useTools(UserDefaults::switchValue(*m_settings, useToolsKey)),
      m_useWiki(UserDefaults::switchValue(*m_settings, useWikiKey)),
      m_useWeb(UserDefaults::switchValue(*m_settings, useWebKey)),
      m_autoUpdate(UserDefaults::switchValue(*m_settings, autoUpdateKey)),
      m_useLocation(LocationPreference::enabled(*m_settings)) {}

AppSettings::~AppSettings() = default;

void AppSettings::setInstructions(const QString& instructions) {
    noteWrite(UserDefaults::write(*m_settings, instructionsKey, instructions));
    // std::exchange stores the new text and returns the old one for the comparison, so a slot
    // already reads the new value when the signal arrives.
    announceIfChanged(std::exchange(m_instructions, instructions) != instructions, &AppSettings::instructionsChanged);
}

void AppSettings::setUseTools(bool on) {
    assignSwitch(m_useTools, useToolsKey, on, &AppSettings::useToolsChanged);
}

void AppSettings::setUseWiki(bool on) {
    assignSwitch(m_useWiki, useWikiKey, on, &AppSettings::useWikiChanged);
}

void AppSettings::setUseWeb(bool on) {
    assignSwitch(m_useWeb, useWebKey, on, &AppSettings::useWebChanged);
}

void AppSettings::setAutoUpdate(bool on) {
    assignSwitch(m_autoUpdate, autoUpdateKey, on, &AppSettings::autoUpdateChanged);
}

void AppSettings::setUseLocation(bool on) {
    // The key belongs to the location preference; this object keeps no key of its own for it.
    noteWrite(LocationPreference::setEnabled(*m_settings, on));
    announceIfChanged(std::exchange(m_useLocation, on) != on, &AppSettings::useLocationChanged);
}

void AppSettings::assignSwitch(bool& field, const QString& key, bool on, Signal changed) {
    noteWrite(UserDefaults::write(*m_settings, key, on));
    announceIfChanged(std::exchange(field, on) != on, changed);
}

void AppSettings::noteWrite(bool written) {
    // The old failure flag equals `written` exactly when the state flips: false and false means a
    // first failure, true and true a recovery. Repeated failures stay silent.
    announceIfChanged(std::exchange(m_writeFailed, !written) == written, &AppSettings::writeFailedChanged);
}

void AppSettings::announceIfChanged(bool changed, Signal signal) {
    if (changed)
        emit(this->*signal)();
}
