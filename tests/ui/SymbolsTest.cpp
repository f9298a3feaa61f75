/*
 * Collects the symbol names the chat uses and requires a drawing for each, then checks how one
 * symbol is painted and what an unknown name gives. Most names come from the functions that choose
 * them, so a changed choice is tested without an edit here; the rest are listed by hand.
 */
#include "documents/ChatAttachment.h"
#include "documents/ExportFormat.h"
#include "support/QtPrinters.h"
#include "ui/Symbols.h"
#include "ui/chat/MessageRow.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// One research-log line for each row of the chip symbol table, and the line no row knows.
const char* const toolEntries[] = {
    "Route: A", "Bild: B", "Health: C", "Musik: D", "Fotos: E", "Kontakte: F", "Kurzbefehl: G", "Kalender: H",
    "Erinnerung: I", "Erledigt: J", "Standort: K", "Ortssuche: L", "Websuche: M", "Suche (N", "Wetter: O",
    "Rechner: P", "Mail: Q", "Verstanden als: R", "Archiv: S", "Aufgabe: T", "Fehler: U", "Verlauf V",
    "Filter W", "Tabelle X", "Bild Y", "Erstellt: Z", "unbekannt",
};

QStringList symbolsTheChatShows() {
    QStringList symbols;
    for (const char* entry : toolEntries)
        symbols.append(MessageRow::icon(QString::fromUtf8(entry)));
    for (const char* address : {"https://example.com", "mailto:a@example.com", "tel:+46", "sms:+46"})
        symbols.append(MessageRow::linkIcon(QUrl(QString::fromLatin1(address))));
    for (auto kind : {ChatAttachment::Kind::text, ChatAttachment::Kind::table, ChatAttachment::Kind::pdf,
                      ChatAttachment::Kind::image, ChatAttachment::Kind::document})
        symbols.append(ChatAttachment{.kind = kind}.icon());
    for (auto format : {ExportFormat::pdf, ExportFormat::word, ExportFormat::text, ExportFormat::csv})
        symbols.append(icon(format));
    // No function called here returns these as a group, so a name added to or dropped from the
    // interface has to be changed here by hand.
    symbols.append({QStringLiteral("arrow.up"), QStringLiteral("hourglass"), QStringLiteral("paperclip"),
                    QStringLiteral("xmark.circle.fill"), QStringLiteral("exclamationmark.triangle.fill"),
                    QStringLiteral("tray.full"), QStringLiteral("tray.and.arrow.down"), QStringLiteral("square.and.arrow.down"), QStringLiteral("square.and.arrow.up"), QStringLiteral("doc.viewfinder"), QStringLiteral("envelope"), QStringLiteral("person.fill"),
                    QStringLiteral("sparkles"), QStringLiteral("checkmark.seal.fill"), QStringLiteral("pin"),
                    QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("character.bubble")});
    symbols.append({QStringLiteral("mic.fill"), QStringLiteral("stop.fill"), QStringLiteral("stop.circle.fill"),
                    QStringLiteral("waveform"), QStringLiteral("speaker.wave.2"), QStringLiteral("arrow.left.arrow.right"),
                    QStringLiteral("trash")});
    // Different entries may share a symbol; with one copy of each, a missing drawing is reported
    // once.
    symbols.removeDuplicates();
    return symbols;
}

}

TEST(Symbols, EverySymbolTheChatShowsHasItsOwnDrawing) {
    const QStringList symbols = symbolsTheChatShows();
    // EXPECT rather than ASSERT, so one run names every symbol that lacks a drawing.
    for (const QString& symbol : symbols)
        EXPECT_TRUE(Symbols::hasDrawing(symbol)) << symbol.toStdString();
}

TEST(Symbols, ASymbolIsDrawnInTheColourAskedFor) {
    const QColor tint(200, 40, 90);
    const QImage image = Symbols::pixmap(QStringLiteral("heart.fill"), 24, tint).toImage();
    // Stops the test on a wrong size, since the pixels read below lie at fixed places in a 24 by
    // 24 image.
    ASSERT_EQ(image.size(), QSize(24, 24));
    const QColor centre = image.pixelColor(12, 12);
    // rgb() leaves the alpha out, so this compares the colour alone. The centre lies inside the
    // heart, the corner below outside it, where nothing may be painted.
    EXPECT_EQ(centre.rgb(), tint.rgb());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

// An unknown name has to give a null pixmap, which a caller can tell from a drawn one with
// isNull().
TEST(Symbols, AnUnknownSymbolGivesNothing) {
    EXPECT_FALSE(Symbols::hasDrawing(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(Symbols::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black).isNull());
}
