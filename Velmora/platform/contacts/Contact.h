#pragma once

#include <QList>
#include <QString>
#include <optional>

// A value with the label the address book gave it. Raw labels use the address book's own
// form ("_$!<Mobile>!$_"); a label the user typed is kept as typed.
template <typename T>
struct LabeledValue {
    std::optional<QString> label;
    T value;

    bool operator==(const LabeledValue&) const = default;
};

struct PostalAddress {
    QString street; // may hold several lines
    QString city;
    QString state;
    QString postalCode;
    QString country;

    bool operator==(const PostalAddress&) const = default;
};

// Month and day of a birthday, each possibly missing, and the year when it is known.
struct Birthday {
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;

    bool operator==(const Birthday&) const = default;
};

// One person or organisation of the address book, read only.
struct Contact {
    QString givenName;
    QString middleName;
    QString familyName;
    QString nickname;
    QString organizationName;
    QList<LabeledValue<QString>> phoneNumbers;
    QList<LabeledValue<QString>> emailAddresses;
    QList<LabeledValue<PostalAddress>> postalAddresses;
    std::optional<Birthday> birthday;

    bool operator==(const Contact&) const = default;
};
