/*
 * Builds libical's component tree from a file's bytes and answers small questions about its nodes.
 * parse feeds the parser unfolded lines and gathers the finished top-level components into one
 * owned tree. calendarsOf and componentsOf flatten that tree into lists, and the remaining helpers
 * read single properties or write a component back as text. The lists hold plain pointers into the
 * tree, so the Component that owns it must outlive them.
 */
#include "platform/calendar/IcalTree.h"

#include "platform/calendar/ContentLines.h"
#include "platform/calendar/ZoneRules.h"

using namespace ContentLines;
using namespace ZoneRules;

namespace IcalTree {

void keepErrorsQuiet() {
    static const bool quiet = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(quiet);
}

// The components are gathered before the caller sees any: libical keeps the iteration cursor
// inside the component, so nested walks over the same root would disturb each other.
QList<icalcomponent*> calendarsOf(icalcomponent* root) {
    QList<icalcomponent*> calendars;
    if (!root || icalcomponent_isa(root) != ICAL_XROOT_COMPONENT) {
        calendars.append(root);
        return calendars;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        calendars.append(c);
    return calendars;
}

// libical's own line reader takes quadratic time over a long line: it gets whole lines.
Component parse(const QByteArray& bytes) {
    keepErrorsQuiet();
    std::optional<QList<QByteArray>> lines = unfolded(bytes);
    if (!lines)
        return nullptr;
    icalparser* parser = icalparser_new();
    Component root;
    for (QByteArray& line : *lines) {
        dropStrayUtcMark(line);
        // The parser hands a component back only when its END closes the outermost level, and null
        // for the lines before. One still open when the file ends is never handed back and goes
        // with the parser.
        icalcomponent* finished = icalparser_add_line(parser, line.data());
        if (!finished)
            continue;
        if (!root) {
            root.reset(finished);
        } else {
            // Several top-level components stand side by side under one root, as libical's reader puts them.
            if (icalcomponent_isa(root.get()) != ICAL_XROOT_COMPONENT) {
                // With two calendars, the first becomes the root and the second triggers this
                // wrapping; a third is added directly. The old root is released into the new one
                // first, so it has one owner throughout.
                icalcomponent* top = icalcomponent_new(ICAL_XROOT_COMPONENT);
                icalcomponent_add_component(top, root.release());
                root.reset(top);
            }
            icalcomponent_add_component(root.get(), finished);
        }
    }
    icalparser_free(parser);
    if (root && hasRestlessZone(root.get()))
        return nullptr;
    return root;
}

// Only direct children of a calendar are searched, not components nested deeper.
QList<Placed> componentsOf(icalcomponent* root, icalcomponent_kind kind) {
    QList<Placed> found;
    if (!root)
        return found;
    for (icalcomponent* calendar : calendarsOf(root)) {
        if (icalcomponent_isa(calendar) == kind) {
            found.append(Placed{calendar, calendar});
            continue;
        }
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, kind); c;
             c = icalcomponent_get_next_component(calendar, kind))
            found.append(Placed{c, calendar});
    }
    return found;
}

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

std::optional<QString> propertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return std::nullopt;
    return text(icalvalue_get_text(icalproperty_get_value(property)));
}

QString tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? text(icalparameter_get_tzid(parameter)) : QString();
}

bool isOverride(icalcomponent* component) {
    return icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

bool isCancelled(icalcomponent* component) {
    return icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED;
}

bool appliesToLaterInstances(icalcomponent* component) {
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    icalparameter* range = property ? icalproperty_get_first_parameter(property, ICAL_RANGE_PARAMETER) : nullptr;
    return range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
}

QByteArray serialised(icalcomponent* calendar) {
    // The _r variant leaves the buffer to the caller, so it is copied before it is freed.
    char* written = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(written);
    icalmemory_free_buffer(written);
    return bytes;
}

}
