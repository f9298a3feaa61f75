#pragma once

// Setters of observed fields: a value equal to the current one changes nothing and
// notifies nobody.
namespace Properties {
template <typename Owner, typename T>
void assign(Owner* owner, T& field, const T& value, void (Owner::*changed)()) {
    if (field == value)
        return;
    field = value;
    (owner->*changed)();
}
}
