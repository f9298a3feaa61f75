/*
 * Checks how an inbox turns velmora URLs and direct posts into one current request holding an
 * action, a text, files and an id. The URL tests pass a string to open() and read the outcome back
 * through item(), which is empty when nothing was accepted. The clipboard test shares the
 * process-wide clipboard, so it must fill it before opening the URL, and it needs a running
 * QGuiApplication.
 */
#include "app/AppInbox.h"
#include "support/QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
using Action = AppInbox::Action;
}

TEST(AppInbox, UrlsOfTheSchemeBecomeRequestsByTheirHostAsWritten) {
    struct Case {
        const char* url;
        std::optional<Action> action;  // none: the URL is ignored
    };
    const Case cases[] = {
        {"velmora://ask", Action::ask},
        {"velmora:", Action::ask},
        {"velmora://", Action::ask},
        {"velmora://woanders", Action::ask},
        {"velmora://scan/pfad?frage=1#teil", Action::scan},
        {"velmora://SCAN", Action::ask},
        {"velmora://translate", Action::translator},
        {"velmora://translator", Action::translator},
        {"velmora://ask?text=Wie%20warm%20ist%20es", Action::ask},
        // Only the authority holds a host, never a "://" further on.
        {"velmora:/pfad?u=http://scan", Action::ask},
        {"velmora:x://translate", Action::ask},
        {"velmora:scan", Action::ask},
        {"velmora://nutzer@scan:8080/", Action::scan},
        // Qt rejects these (a port that is no number, an unclosed address): no host.
        {"velmora://scan:port", Action::ask},
        {"velmora://[scan/", Action::ask},
        {"VELMORA://scan", std::nullopt},
        {"https://example.com", std::nullopt},
        {"velmorax://scan", std::nullopt},
    };
    for (const Case& c : cases) {
        AppInbox inbox;
        inbox.open(QString::fromUtf8(c.url));
        // Must be an ASSERT: it ends the test before an empty item() is dereferenced below.
        ASSERT_EQ(inbox.item().has_value(), c.action.has_value()) << c.url;
        if (c.action) {
            EXPECT_EQ(inbox.item()->action, *c.action) << c.url;
            EXPECT_EQ(inbox.item()->text, QString()) << c.url;
            EXPECT_TRUE(inbox.item()->files.isEmpty()) << c.url;
        }
    }
}

TEST(AppInbox, TheClipboardHostSummarisesTheClipboardsTextWhenThereIsSome) {
    struct Case {
        const char* clipboard;  // null: an image, no text
        Action action;
        const char* text;
    };
    // Blank text counts as none and gives ask with an empty text, but text that is used arrives
    // untrimmed, with its outer spaces and newline.
    const Case cases[] = {
        {"  Ein Absatz zum Zusammenfassen.\n", Action::summarize, "  Ein Absatz zum Zusammenfassen.\n"},
        {" \n\t ", Action::ask, ""},
        {nullptr, Action::ask, ""},
    };
    for (const Case& c : cases) {
        if (c.clipboard) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        } else {
            // A new QImage has uninitialised pixels, hence the fill. Setting the image also
            // replaces the text left by the previous case.
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(image);
        }
        AppInbox inbox;
        inbox.open(QStringLiteral("velmora://clipboard"));
        ASSERT_TRUE(inbox.item().has_value());
        EXPECT_EQ(inbox.item()->action, c.action);
        EXPECT_EQ(inbox.item()->text, QString::fromUtf8(c.text));
    }
}

TEST(AppInbox, EveryRequestIsNewButClearingTwiceWakesNobodyTwice) {
    AppInbox inbox;
    QSignalSpy changes(&inbox, &AppInbox::itemChanged);
    inbox.open(QStringLiteral("velmora://ask"));
    // Copied, because the second open() replaces the item.
    const QUuid first = inbox.item()->id;
    inbox.open(QStringLiteral("velmora://ask"));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_NE(inbox.item()->id, first);

    // The first clearing raises the count from 2 to 3; the second changes nothing and stays
    // silent.
    inbox.setItem(std::nullopt);
    inbox.setItem(std::nullopt);
    EXPECT_EQ(changes.size(), 3);
}

TEST(AppInbox, APostCarriesItsTextAndFiles) {
    AppInbox inbox;
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/brief.pdf"))};
    inbox.post(Action::translate, QStringLiteral("Hallo"), files);
    ASSERT_TRUE(inbox.item().has_value());
    EXPECT_EQ(inbox.item()->action, Action::translate);
    EXPECT_EQ(inbox.item()->text, QStringLiteral("Hallo"));
    EXPECT_EQ(inbox.item()->files, files);
}

TEST(AppInbox, ActionsHaveTheirRawNames) {
    for (Action action : {Action::summarize, Action::translate, Action::send, Action::ask, Action::scan, Action::translator})
        EXPECT_EQ(AppInbox::actionFromString(AppInbox::toString(action)), action);
    // The round trip above would pass with any consistent naming, so one literal is pinned.
    EXPECT_EQ(AppInbox::toString(Action::translator), QStringLiteral("translator"));
    // Unlike a URL's host, an unknown name has no fallback to ask.
    EXPECT_FALSE(AppInbox::actionFromString(QStringLiteral("Ask")).has_value());
}
