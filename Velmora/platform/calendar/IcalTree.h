#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <libical/ical.h>
#include <memory>
#include <optional>

// A calendar file as libical's tree of components, and what we read from its nodes.
namespace IcalTree {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// libical may abort on malformed data unless told not to.
void keepErrorsQuiet();
// The file's tree; nothing when it holds no component, nests too deep or has a zone whose
// rules change the clocks too often. libical's own line reader takes quadratic time over a
// long line: it gets whole lines.
Component parse(const QByteArray& bytes);
// The calendars of a parsed file: the root, or the components a file of several stands for.
QList<icalcomponent*> calendarsOf(icalcomponent* root);

// A component of a file and the calendar it stands in, whose time zones its times name.
struct Placed {
    icalcomponent* component;
    icalcomponent* calendar;
};
// The components of one kind in every calendar of the file; a bare component is its own calendar.
QList<Placed> componentsOf(icalcomponent* root, icalcomponent_kind kind);

QString text(const char* value);
// A text property's value, unescaped.
std::optional<QString> propertyText(icalcomponent* component, icalproperty_kind kind);
QString tzidOf(icalproperty* property);
bool isOverride(icalcomponent* component);
bool isCancelled(icalcomponent* component);
// RANGE=THISANDFUTURE on its RECURRENCE-ID.
bool appliesToLaterInstances(icalcomponent* component);
QByteArray serialised(icalcomponent* calendar);
}
