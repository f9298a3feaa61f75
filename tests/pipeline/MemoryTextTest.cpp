#include "pipeline/MemoryText.h"

#include "memory/ContextStore.h"
#include "support/TestTasks.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
class MemoryTextTest : public ::testing::Test {
protected:
    MemoryTextTest() { window = *store.createWindow(u"Reise"_s, 4000); }
    ~MemoryTextTest() override { store.deleteWindow(window); }

    void note(const QString& text) { TestTasks::wait(store.addNote(text, window, false)); }

    ContextStore& store = ContextStore::shared();
    ContextWindow window;
};
}

// A turn that never looks at the memory never reads it: the text is what the memory holds when
// a step first asks, and from then on the turn keeps it, in every copy.
TEST_F(MemoryTextTest, IsReadWhenFirstAskedAndThenKeptByEveryCopy) {
    const MemoryText memory(QSet<QUuid>{window.id});
    const MemoryText copy = memory;
    note(u"Der Nutzer fliegt am Freitag nach Lund."_s);

    EXPECT_TRUE(copy.text().contains(u"Lund"_s));
    note(u"Der Nutzer mag Fensterplätze."_s);
    EXPECT_EQ(memory.text(), copy.text());
    EXPECT_FALSE(QString(memory).contains(u"Fensterplätze"_s));
    EXPECT_TRUE(store.contextText({window.id}).contains(u"Fensterplätze"_s));
}

TEST_F(MemoryTextTest, AKnownTextIsTakenAsItIs) {
    note(u"Der Nutzer wohnt in Malmö."_s);
    EXPECT_EQ(MemoryText(u"Wohnt in Lund."_s).text(), u"Wohnt in Lund."_s);
    EXPECT_EQ(MemoryText().text(), QString());
    EXPECT_TRUE(MemoryText(QSet<QUuid>{window.id}) == MemoryText(store.contextText({window.id})));
}
