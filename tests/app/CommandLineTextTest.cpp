/*
 * Checks the wording a terminal gives for attachments that cannot be read. Each test sets the
 * preferred language through Lang, builds an AttachmentLoadError for every listed case and passes
 * it to CommandLineText. The results are compared with the error's own description or searched for
 * the name of the subject. The language must be set before the texts are requested, and the
 * fixture resets it afterwards.
 */
#include "app/CommandLineText.h"
#include "documents/AttachmentLoadError.h"
#include "engine/Lang.h"

#include <gtest/gtest.h>

namespace {
using Case = AttachmentLoadError::Case;

// Kept by hand: both tests loop over this list, so a new Case stays untested until it is added
// here.
const Case allCases[] = {Case::unreadable,   Case::noText,        Case::unsupported,   Case::pagesUnreadable,
                         Case::tooLarge,     Case::tableTooLarge, Case::imageTooLarge, Case::tooLong,
                         Case::missing,      Case::notPermitted,  Case::notAFile,      Case::folder,
                         Case::notText,      Case::recognitionUnavailable};

class CommandLineTextTest : public ::testing::Test {
protected:
    // GoogleTest destroys the fixture after each test, even a failed one, so no language carries
    // over into the next.
    ~CommandLineTextTest() override { Lang::setPreferredLanguagesForTesting(std::nullopt); }
};
}

// In German a terminal says what the window says, so the two cannot drift apart.
TEST_F(CommandLineTextTest, GermanRefusalsOfFilesAreTheWindowsWordForWord) {
    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("de-DE")});
    for (const Case what : allCases) {
        // The literal %1 in the name would expose a second arg() pass over text already filled in
        // on one side only.
        const AttachmentLoadError error(what, QStringLiteral("Bericht 100%1.pdf"));
        EXPECT_EQ(CommandLineText::refusedFile(error), error.errorDescription()) << int(what);
    }
}

// Every refusal names its subject in every language: the file, or standard input instead
// of the private file it was read through.
TEST_F(CommandLineTextTest, RefusalsNameTheFileOrStandardInputInEveryLanguage) {
    struct Language {
        const char* preferred;
        QString standardInput;
    };
    const Language languages[] = {{"de-DE", QStringLiteral("Die Standardeingabe")},
                                  {"en-US", QStringLiteral("standard input")},
                                  {"sv-SE", QStringLiteral("standard in")}};
    for (const Language& language : languages) {
        Lang::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(language.preferred)});
        for (const Case what : allCases) {
            SCOPED_TRACE(std::string(language.preferred) + " " + std::to_string(int(what)));
            const AttachmentLoadError error(what, QStringLiteral("stdin.txt"));
            EXPECT_TRUE(CommandLineText::refusedFile(error).contains(QStringLiteral("stdin.txt")));
            const QString ofInput = CommandLineText::refusedStandardInput(error);
            EXPECT_TRUE(ofInput.contains(language.standardInput)) << ofInput.toStdString();
            // Searching for the bare stem also catches the private name without its .txt;
            // "standard input" does not contain it.
            EXPECT_FALSE(ofInput.contains(QStringLiteral("stdin"))) << ofInput.toStdString();
        }
    }
}
