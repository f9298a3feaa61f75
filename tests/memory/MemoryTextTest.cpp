/*
 * Checks the text ContextStore::contextText builds for a set of chosen window ids. Both tests fill
 * a store over their own scratch folder through the fixture helpers, then compare the whole
 * string, separators and trailing space included.
 */
#include "MemoryTesting.h"
#include "memory/ContextStore.h"

using namespace MemoryTesting;

namespace {
class MemoryText : public MemoryTest {
protected:
    // Built after the base members folder and now, which openStore and its clock use, and
    // destroyed before them.
    std::unique_ptr<ContextStore> store = openStore();
};
}

TEST_F(MemoryText, IsEmptyWithoutCoreNotesAndChosenWindows) {
    const ContextWindow travel = addWindow(*store, "Reise", 1000);
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", travel));

    EXPECT_EQ(store->contextText({}), QString());
    // A core window without notes and an id no window has add nothing, not even a heading.
    EXPECT_EQ(store->contextText({store->coreWindow()->id, QUuid::createUuid()}), QString());
}

TEST_F(MemoryText, HoldsTheCoreNotesAlwaysAndTheChosenWindowsInStoredOrder) {
    const ContextWindow core = *store->coreWindow();
    const ContextWindow travel = addWindow(*store, "Reise", 1000);
    const ContextWindow empty = addWindow(*store, "Leer", 1000);
    const ContextWindow garden = addWindow(*store, "Garten", 1000);
    const ContextWindow work = addWindow(*store, "Arbeit", 1000);
    ASSERT_TRUE(addNote(*store, "Der Nutzer wohnt in Bern", core));
    ASSERT_TRUE(addNote(*store, "Der Nutzer mag Tee", core));
    ASSERT_TRUE(addNote(*store, "Beete im Mai säen.", garden));
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", travel));
    ASSERT_TRUE(addNote(*store, "Projekt Ulm", work));
    ASSERT_TRUE(addNote(*store, "Tomaten", garden));

    const QString corePart = "Grundwissen über den Nutzer (gilt immer): Der Nutzer wohnt in Bern; Der Nutzer mag Tee. ";
    struct Case {
        QSet<QUuid> chosen;
        QString text;
    };
    // A set carries no order, so creation order decides: Reise precedes Garten although Garten got
    // its note first.
    const Case cases[] = {
        {{}, corePart},
        {{travel.id}, corePart + "Kontext »Reise«: Flug am 3. Mai. "},
        {{empty.id, core.id, QUuid::createUuid()}, corePart},
        {{garden.id, travel.id}, corePart + "Kontext »Reise«: Flug am 3. Mai. Kontext »Garten«: Beete im Mai säen.; Tomaten. "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store->contextText(c.chosen), c.text);
}
