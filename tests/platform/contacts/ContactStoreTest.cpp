/*
 * Exercises contact lookup from vCard files on disk, along with the address and label formatting
 * used for contacts. The store tests write cards into a scratch folder, read them back through the
 * store and wait for its asynchronous answers. Name matching, address layout and label conversion
 * are called directly on values built in memory. The test of the folder choice works on shared
 * state, the user settings and the generic data location, so it clears both before it starts and
 * again when it ends.
 */
#include "platform/contacts/ContactLabel.h"
#include "platform/contacts/PostalAddressFormatter.h"
#include "platform/contacts/VdirContactStore.h"
#include "platform/store/UserDefaults.h"

#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The extra text lands just before END:VCARD, so it must consist of whole lines, each with its own
// CRLF.
QByteArray card(const QByteArray& family, const QByteArray& given, const QByteArray& extra = {}) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";" + given + ";;;\r\n" + extra + "END:VCARD\r\n";
}

// A path such as "work/b.vcf" needs its "work" folder first, so the parent is made before the file
// is written.
void writeCard(const ScratchFolder& folder, const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(folder.path(relative)).path());
    folder.write(relative, bytes);
}

QStringList givenNames(const QList<Contact>& contacts) {
    QStringList names;
    for (const Contact& contact : contacts)
        names.append(contact.givenName);
    return names;
}

}

// Expected order is a.vcf with its two cards as written, then work/C.VCF, then work/b.vcf. The
// extension counts in either case, and notes.txt is passed over although it holds a valid card.
TEST(VdirContactStore, ReadsEveryCardOfEveryAddressBookInPathOrder) {
    ScratchFolder folder;
    writeCard(folder, u"work/b.vcf"_s, card("Berg", "Greta"));
    writeCard(folder, u"a.vcf"_s, card("Lind", "Greta") + card("Ek", "Ben"));
    writeCard(folder, u"work/notes.txt"_s, card("Ignored", "Ida"));
    writeCard(folder, u"work/C.VCF"_s, card("Holm", "Greta"));

    EXPECT_EQ(givenNames(VdirContactStore::readFolder(folder.path())),
              (QStringList{u"Greta"_s, u"Ben"_s, u"Greta"_s, u"Greta"_s}));
    VdirContactStore store(folder.path());
    const QList<Contact> gretas = TestTasks::wait(store.contacts(u"greta"_s));
    // Stops the test on a wrong count, because at() below must not be given an index outside the
    // list.
    ASSERT_EQ(gretas.size(), 3);
    EXPECT_EQ(gretas.at(0).familyName, u"Lind"_s);
    EXPECT_EQ(gretas.at(1).familyName, u"Holm"_s); // "C.VCF" sorts before "b.vcf"
    EXPECT_TRUE(TestTasks::wait(store.requestAccess()));
}

// A name said is the person's whole words: "Gre" is no Greta, "Berg" no Åberg, and the shop
// she works at names her employer.
TEST(VdirContactStore, EveryWordOfTheNameIsAWordOfThePersonsNames) {
    Contact greta;
    greta.givenName = u"Greta-Maria"_s;
    greta.familyName = u"Åberg"_s;
    greta.nickname = u"Gigi"_s;
    greta.organizationName = u"Blumen Müller"_s;
    Contact shop;
    // With no personal name, the organization is what this contact is called by. That is why
    // "müller" finds the shop but not Greta, who has the same organization beside names of her
    // own.
    shop.organizationName = u"Blumen Müller"_s;
    struct Case {
        const char* name;
        bool greta;
        bool shop;
    };
    // Case and accents are ignored and word order is free, so "ÅBERG Greta" and "greta aberg" both
    // match. An umlaut may also be spelled out, as in "Mueller", but "Aaberg" does not stand for
    // "Åberg". A hyphenated name answers to its parts: "Maria" finds "Greta-Maria". The empty name
    // matches nobody.
    const Case cases[] = {
        {"Greta", true, false},          {"greta aberg", true, false},  {"Maria", true, false},
        {"Gigi", true, false},           {"Greta-Maria", true, false},  {"ÅBERG Greta", true, false},
        {"Gre Åb", false, false},        {"Berg", false, false},        {"Greta Lind", false, false},
        {"reta", false, false},          {"Aaberg", false, false},      {"", false, false},
        {"müller", false, true},         {"Blumen Mueller", false, true}, {"Greta Müller", false, false},
        {"Mueler", false, false},
        // An initial with its full stop stands for a name, but alone calls no one.
        {"Greta Å.", true, false},       {"Greta A.", true, false},     {"Greta L.", false, false},
        {"Å.", false, false},            {"Greta Å", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VdirContactStore::matchesName(greta, QString::fromUtf8(c.name)), c.greta);
        EXPECT_EQ(VdirContactStore::matchesName(shop, QString::fromUtf8(c.name)), c.shop);
    }
}

TEST(VdirContactStore, AMissingFolderMeansNoAccessAndNoContacts) {
    ScratchFolder folder;
    VdirContactStore store(folder.path(u"missing"_s));
    EXPECT_FALSE(TestTasks::wait(store.requestAccess()));
    EXPECT_TRUE(TestTasks::wait(store.contacts(u"Greta"_s)).isEmpty());
}

TEST(VdirContactStore, TheSettingChoosesTheFolderElseContactsElseVdirsyncer) {
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    auto settings = UserDefaults::open();
    // A setting or folder left from an earlier run would decide the result, so all three are
    // removed first.
    settings->remove(VdirContactStore::folderKey);
    settings->sync();
    QDir(data.filePath(u"contacts"_s)).removeRecursively();
    QDir(data.filePath(u"vdirsyncer"_s)).removeRecursively();
    // With neither folder present, the answer is still the contacts path, though nothing exists
    // there.
    EXPECT_EQ(VdirContactStore::configuredFolder(), data.filePath(u"contacts"_s));

    data.mkpath(u"vdirsyncer"_s);
    EXPECT_EQ(VdirContactStore::configuredFolder(), data.filePath(u"vdirsyncer"_s));
    // Now both folders exist, and contacts wins over vdirsyncer.
    data.mkpath(u"contacts"_s);
    EXPECT_EQ(VdirContactStore::configuredFolder(), data.filePath(u"contacts"_s));

    // The setting outranks both folders, which are still there at this point.
    UserDefaults::write(*settings, VdirContactStore::folderKey, u"/srv/cards"_s);
    EXPECT_EQ(VdirContactStore::configuredFolder(), u"/srv/cards"_s);
    settings->remove(VdirContactStore::folderKey);
    settings->sync();
    QDir(data.filePath(u"contacts"_s)).removeRecursively();
    QDir(data.filePath(u"vdirsyncer"_s)).removeRecursively();
}

TEST(PostalAddressFormatter, OrdersTheTownLineByCountry) {
    struct Case {
        PostalAddress address;
        const char* expected;
    };
    // Germany and an address without a country put the postcode before the town, and a state then
    // gets its own line, as in "8010 Graz" above "Steiermark". Canada and the USA write town,
    // state and postcode on one line. Empty parts leave no blank line or stray space, so a lone
    // town is just "Uppsala".
    const Case cases[] = {
        {{u"Lindenstraße 5"_s, u"Berlin"_s, QString(), u"10115"_s, u"Deutschland"_s},
         "Lindenstraße 5\n10115 Berlin\nDeutschland"},
        {{u"2875 Laurier\nSuite D2-630"_s, u"Quebec"_s, u"QC"_s, u"G1V 2M2"_s, u"Canada"_s},
         "2875 Laurier\nSuite D2-630\nQuebec QC G1V 2M2\nCanada"},
        {{u"1 Main St"_s, u"Albany"_s, u"NY"_s, u"12345"_s, u"USA"_s}, "1 Main St\nAlbany NY 12345\nUSA"},
        {{QString(), u"Uppsala"_s, QString(), QString(), QString()}, "Uppsala"},
        {{u"Hauptweg 1"_s, u"Graz"_s, u"Steiermark"_s, u"8010"_s, QString()}, "Hauptweg 1\n8010 Graz\nSteiermark"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PostalAddressFormatter::mailingAddress(c.address), QString::fromUtf8(c.expected));
    }
}

// Types are read in either case and may combine: work with fax becomes one label, while fax alone
// falls under "Other". Types that say nothing about the place or device, such as INTERNET and
// pref, give no label at all.
TEST(ContactLabel, TypesBecomeRawLabelsAndRawLabelsReadInTheLanguage) {
    EXPECT_EQ(ContactLabel::fromTypes({u"CELL"_s, u"VOICE"_s}), u"_$!<Mobile>!$_"_s);
    EXPECT_EQ(ContactLabel::fromTypes({u"work"_s, u"fax"_s}), u"_$!<WorkFAX>!$_"_s);
    EXPECT_EQ(ContactLabel::fromTypes({u"fax"_s}), u"_$!<OtherFAX>!$_"_s);
    EXPECT_EQ(ContactLabel::fromTypes({u"INTERNET"_s, u"pref"_s}), std::nullopt);

    EXPECT_EQ(ContactLabel::localized(u"_$!<Mobile>!$_"_s, QLocale::German), u"Mobil"_s);
    EXPECT_EQ(ContactLabel::localized(u"_$!<Home>!$_"_s, QLocale::Swedish), u"hem"_s);
    EXPECT_EQ(ContactLabel::localized(u"_$!<Work>!$_"_s, QLocale::English), u"work"_s);
    // A wrapped label without a translation loses its wrapper and keeps the inner word; text
    // without a wrapper, as in the next check, comes back unchanged.
    EXPECT_EQ(ContactLabel::localized(u"_$!<Anniversary>!$_"_s, QLocale::German), u"Anniversary"_s);
    EXPECT_EQ(ContactLabel::localized(u"Ferienhaus"_s, QLocale::English), u"Ferienhaus"_s);
}
