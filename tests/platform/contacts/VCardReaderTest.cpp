/*
 * Hands vCard text to VCardReader::parse and compares the contacts that come back, field by field.
 * The text comes either from fixture files, read whole as bytes, or from short cards written in
 * the tests, where one property line at a time is set into an otherwise fixed card. Each test that
 * looks into a contact list first asserts its size, because first() and at() must not be called on
 * a list too short for them.
 */
#include "platform/contacts/VCardReader.h"

#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// An unopened file is reported with EXPECT, since ASSERT can only return from a void function. The
// empty bytes are then parsed, and the size assertion in the calling test ends it.
QList<Contact> fixture(const QString& name) {
    QFile file(TestEnvironment::fixturePath(u"contacts/"_s + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return VCardReader::parse(file.readAll());
}

// Gives nullopt both for a card that yields no contact and for a contact without a birthday, so a
// test cannot tell the two apart here.
std::optional<Birthday> birthdayOf(const char* line) {
    const QByteArray card = "BEGIN:VCARD\nVERSION:4.0\nFN:A B\n" + QByteArray(line) + "\nEND:VCARD\n";
    const QList<Contact> contacts = VCardReader::parse(card);
    return contacts.isEmpty() ? std::nullopt : contacts.first().birthday;
}

}

TEST(VCardReader, ReadsAVersionThreeCardWithFoldsLabelsAndEscapes) {
    const QList<Contact> contacts = fixture(u"greta-berg.vcf"_s);
    ASSERT_EQ(contacts.size(), 1);
    const Contact& greta = contacts.first();
    EXPECT_EQ(greta.givenName, u"Greta"_s);
    EXPECT_EQ(greta.middleName, u"Maria"_s);
    EXPECT_EQ(greta.familyName, u"Berg"_s);
    EXPECT_EQ(greta.nickname, u"Gretchen"_s);
    EXPECT_EQ(greta.organizationName, u"Berg & Söhne"_s);
    // List equality also fixes the order. Built-in labels come in the form Apple's Contacts uses,
    // while a label of the user's own, such as "Ferienhaus", stays plain text. The numbers keep
    // their spaces, brackets and hyphens.
    const QList<LabeledValue<QString>> phones{
        {u"_$!<Mobile>!$_"_s, u"+49 (170) 123-45"_s},
        {u"_$!<Home>!$_"_s, u"030 1234 5678"_s},
        {u"_$!<Main>!$_"_s, u"0170 123 45 67"_s},
        {u"Ferienhaus"_s, u"+49 89 555"_s},
    };
    EXPECT_EQ(greta.phoneNumbers, phones);
    // An address without a label has nullopt there, not an empty string.
    const QList<LabeledValue<QString>> emails{
        {u"_$!<Work>!$_"_s, u"greta.berg@example.org"_s},
        {std::nullopt, u"greta@example.net"_s},
    };
    EXPECT_EQ(greta.emailAddresses, emails);
    // The fold falls inside the two bytes of "ß".
    const PostalAddress home{u"Lindenstraße 5, Hinterhaus"_s, u"Berlin"_s, QString(), u"10115"_s, u"Deutschland"_s};
    ASSERT_EQ(greta.postalAddresses.size(), 1);
    EXPECT_EQ(greta.postalAddresses.first(), (LabeledValue<PostalAddress>{u"_$!<Home>!$_"_s, home}));
    EXPECT_EQ(greta.birthday, (Birthday{1990, 3, 22}));
}

TEST(VCardReader, ReadsVersionTwoQuotedPrintableAndSeveralCardsPerFile) {
    const QList<Contact> contacts = fixture(u"old-phone.vcf"_s);
    ASSERT_EQ(contacts.size(), 2);
    const Contact& bjorn = contacts.at(0);
    EXPECT_EQ(bjorn.givenName, u"Björn"_s);
    EXPECT_EQ(bjorn.familyName, u"Åström"_s);
    const QList<LabeledValue<QString>> phones{
        {u"_$!<Mobile>!$_"_s, u"0701234567"_s},
        {u"_$!<WorkFAX>!$_"_s, u"08-123 45"_s},
    };
    EXPECT_EQ(bjorn.phoneNumbers, phones);
    // Soft line breaks of quoted-printable split "ö" between its two encoded bytes.
    ASSERT_EQ(bjorn.postalAddresses.size(), 1);
    EXPECT_EQ(bjorn.postalAddresses.first().value.street, u"Kungsvägen 12 övre"_s);
    EXPECT_EQ(bjorn.postalAddresses.first().value.postalCode, u"753 20"_s);
    EXPECT_EQ(bjorn.birthday, (Birthday{1985, 12, 31}));

    const Contact& practice = contacts.at(1);
    EXPECT_EQ(practice.organizationName, u"Praxis Dr. Sommer"_s);
    // A card for an organization must not have its name spread over the person's name fields.
    EXPECT_TRUE(practice.givenName.isEmpty() && practice.familyName.isEmpty());
}

TEST(VCardReader, ReadsVersionFourUrisAndQuotedParameters) {
    const QList<Contact> contacts = fixture(u"greta-lind.vcf"_s);
    ASSERT_EQ(contacts.size(), 1);
    const Contact& greta = contacts.first();
    // A tel: URI loses its scheme and its extension parameter, which is no number to dial.
    ASSERT_EQ(greta.phoneNumbers.size(), 1);
    EXPECT_EQ(greta.phoneNumbers.first(), (LabeledValue<QString>{u"_$!<Work>!$_"_s, u"+46-8-555-0101"_s}));
    // The quoted LABEL parameter holds a colon-free line break; the value after it is the address.
    ASSERT_EQ(greta.postalAddresses.size(), 1);
    // The fields are street, city, region, postal code and country; the region is empty here.
    EXPECT_EQ(greta.postalAddresses.first().value,
              (PostalAddress{u"Storgatan 1"_s, u"Stockholm"_s, QString(), u"111 22"_s, u"Sverige"_s}));
    EXPECT_EQ(greta.birthday, (Birthday{std::nullopt, 2, 3}));
}

// A real exporter's card: the unquoted LABEL parameter holds several colons and caret
// escapes; the address is the structured value after them.
TEST(VCardReader, AnUnquotedLabelWithColonsLeavesTheAddressWhole) {
    const QList<Contact> contacts = fixture(u"label-with-colons.vcf"_s);
    ASSERT_EQ(contacts.size(), 1);
    ASSERT_EQ(contacts.first().postalAddresses.size(), 1);
    // The street itself ends in a colon, so the value cannot be found by cutting at the last colon
    // of the line, and the colons in the label rule out the first one.
    EXPECT_EQ(contacts.first().postalAddresses.first(),
              (LabeledValue<PostalAddress>{u"_$!<Work>!$_"_s, PostalAddress{u"Dummy-Dummy-Strasse 1\nBHG01:"_s,
                                                                       u"Bad Homburg"_s, QString(), u"61352"_s,
                                                                       u"Germany"_s}}));
    // The rest of the card must still be read after the difficult address line.
    EXPECT_EQ(contacts.first().phoneNumbers.size(), 2);

    struct Case {
        const char* line;
        const char* street;
    };
    // An ADR value has seven fields parted by semicolons: two that are empty here, then street,
    // city, region, postal code and country. Cut at its first colon, the first line would begin
    // its value with " Haus B:" instead of an empty field. The last two lines have a single colon
    // and guard the ordinary reading.
    const Case cases[] = {
        {"ADR;LABEL=Hof 2: Haus B:;;Hof 2;Ulm;;89073;DE", "Hof 2"},
        {"ADR;LABEL=\"Hof 2: Haus B\":;;Hof 2;Ulm;;89073;DE", "Hof 2"},
        {"ADR;TYPE=home:;;Hof 2;Ulm;;89073;DE", "Hof 2"},
        {"ADR;LABEL=Hof 2 Ulm;TYPE=home:;;Hof 2;Ulm;;89073;DE", "Hof 2"},
    };
    for (const Case& c : cases) {
        // A failed ASSERT below leaves the whole test and skips the remaining lines, so the trace
        // has to name the line that failed.
        SCOPED_TRACE(c.line);
        const QList<Contact> read =
            VCardReader::parse("BEGIN:VCARD\nVERSION:4.0\nFN:A B\n" + QByteArray(c.line) + "\nEND:VCARD\n");
        ASSERT_EQ(read.size(), 1);
        ASSERT_EQ(read.first().postalAddresses.size(), 1);
        EXPECT_EQ(read.first().postalAddresses.first().value.street, QString::fromUtf8(c.street));
        EXPECT_EQ(read.first().postalAddresses.first().value.city, u"Ulm"_s);
    }
}

TEST(VCardReader, BirthdayForms) {
    struct Case {
        const char* line;
        std::optional<Birthday> expected;
    };
    // The time after "T" is dropped without moving the day to another time zone. 1604 is no real
    // year when X-APPLE-OMIT-YEAR names the same number, so only July 1 remains. Month 13 and day
    // 40 do not exist, so "1980-13-40" keeps just its year, while the digits inside "circa 1800"
    // give no birthday at all.
    const Case cases[] = {
        {"BDAY:19800322", Birthday{1980, 3, 22}},
        {"BDAY:1980-03-22", Birthday{1980, 3, 22}},
        {"BDAY:1980-03-22T00:00:00Z", Birthday{1980, 3, 22}},
        {"BDAY:--0203", Birthday{std::nullopt, 2, 3}},
        {"BDAY:--02-03", Birthday{std::nullopt, 2, 3}},
        {"BDAY:1980", Birthday{1980, std::nullopt, std::nullopt}},
        {"BDAY;X-APPLE-OMIT-YEAR=1604:1604-07-01", Birthday{std::nullopt, 7, 1}},
        {"BDAY:1980-13-40", Birthday{1980, std::nullopt, std::nullopt}},
        {"BDAY;VALUE=text:circa 1800", std::nullopt},
        {"BDAY:unknown", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(birthdayOf(c.line), c.expected);
    }
}

TEST(VCardReader, FormattedNameAloneGivesTheNamesAndEscapesAreUndone) {
    // Of three opened cards only the two that reach END:VCARD count; the stray line between cards
    // is passed over.
    const QList<Contact> contacts = VCardReader::parse(
        "BEGIN:VCARD\nVERSION:3.0\nFN:Ben van Dijk\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:3.0\nN:O\\;Neil\\, Jr.;Ann;;;\nEND:VCARD\n"
        "garbage without a card\nBEGIN:VCARD\nVERSION:3.0\nFN:Unclosed\n");
    ASSERT_EQ(contacts.size(), 2);
    // The last word becomes the family name and everything before it the given name, so "van"
    // stays with "Ben".
    EXPECT_EQ(contacts.at(0).givenName, u"Ben van"_s);
    EXPECT_EQ(contacts.at(0).familyName, u"Dijk"_s);
    // An escaped semicolon belongs to the name, and only the bare one after "Jr." ends the field.
    EXPECT_EQ(contacts.at(1).familyName, u"O;Neil, Jr."_s);
    EXPECT_EQ(contacts.at(1).givenName, u"Ann"_s);
}

TEST(VCardReader, TextThatIsNotUtf8IsReadAsLatin1) {
    // The byte 0xFC cannot occur in UTF-8 and is "ü" in Latin-1. A hex escape in C++ takes in
    // every hex digit that follows, so a name with a letter from a to f right after it would need
    // the literal split.
    const QList<Contact> contacts = VCardReader::parse("BEGIN:VCARD\nVERSION:2.1\nN:M\xfcller;J\xfcrgen\nEND:VCARD\n");
    ASSERT_EQ(contacts.size(), 1);
    EXPECT_EQ(contacts.first().familyName, u"Müller"_s);
    EXPECT_EQ(contacts.first().givenName, u"Jürgen"_s);
}
