/*
 * Builds a column of check boxes from a table that pairs each label with a getter, a setter and a
 * change signal of AppSettings. The constructor wires each row both ways: a flip calls the setter,
 * and the change signal makes the box read the setting again.
 */
#include "ui/settings/SettingsToggles.h"

#include "engine/AppSettings.h"
#include "engine/Lang.h"
#include "ui/Layouts.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {
// One row of the table. The member pointers let a single loop bind every switch, so a further one
// needs only another entry in switchesOf().
struct Switch {
    QString label;
    bool (AppSettings::*read)() const;
    void (AppSettings::*write)(bool);
    void (AppSettings::*changed)();
};

// The order here is the order on screen and in switches(). Labels are translated at the call, so
// boxes already built keep their language.
QList<Switch> switchesOf() {
    return {
        {Lang::t(QStringLiteral("Werkzeuge: Datum, Wetter, Rechner, Archiv"),
                 QStringLiteral("Tools: date, weather, calculator, archive"),
                 QStringLiteral("Verktyg: datum, väder, räknare, arkiv")),
         &AppSettings::useTools, &AppSettings::setUseTools, &AppSettings::useToolsChanged},
        {Lang::t(QStringLiteral("Wikipedia-Recherche"), QStringLiteral("Wikipedia research"),
                 QStringLiteral("Wikipedia-sökning")),
         &AppSettings::useWiki, &AppSettings::setUseWiki, &AppSettings::useWikiChanged},
        {Lang::t(QStringLiteral("Websuche (DuckDuckGo)"), QStringLiteral("Web search (DuckDuckGo)"),
                 QStringLiteral("Webbsökning (DuckDuckGo)")),
         &AppSettings::useWeb, &AppSettings::setUseWeb, &AppSettings::useWebChanged},
        {Lang::t(QStringLiteral("Aktuellen Standort verwenden"), QStringLiteral("Use current location"),
                 QStringLiteral("Använd aktuell plats")),
         &AppSettings::useLocation, &AppSettings::setUseLocation, &AppSettings::useLocationChanged},
        {Lang::t(QStringLiteral("Nach jeder Antwort automatisch notieren"),
                 QStringLiteral("Take notes automatically after each answer"),
                 QStringLiteral("Anteckna automatiskt efter varje svar")),
         &AppSettings::autoUpdate, &AppSettings::setAutoUpdate, &AppSettings::autoUpdateChanged},
    };
}
}

SettingsToggles::SettingsToggles(AppSettings& settings, QWidget* parent) : QWidget(parent) {
    auto* column = Layouts::column(this, 6);
    for (const Switch& entry : switchesOf()) {
        auto* box = new QCheckBox(entry.label, this);
        // Set before connecting, so the initial state is not written back as a change.
        box->setChecked((settings.*entry.read)());
        // The member pointer is copied into the lambda because entry belongs to a temporary list
        // that is gone after the loop. No endless echo arises: toggled fires only when the state
        // really changes, so setting a box to the value it already has ends the round.
        connect(box, &QCheckBox::toggled, &settings, [&settings, write = entry.write](bool on) { (settings.*write)(on); });
        // Another view of the same settings may flip it too.
        connect(&settings, entry.changed, box, [box, &settings, read = entry.read] { box->setChecked((settings.*read)()); });
        column->addWidget(box);
        m_switches.append(box);
    }
}
