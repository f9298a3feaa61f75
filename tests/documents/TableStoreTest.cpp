/*
 * Checks that the shared table store signals each table it is given, even an equal one, but a name
 * only when it differs from the one before.
 */
#include "documents/TableStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(TableStore, AnnouncesEveryTableButOnlyANewName) {
    TableStore& store = TableStore::shared();
    store.resetForTesting();
    // The spies attach after the reset, so signals from emptying the store don't count.
    QSignalSpy tables(&store, &TableStore::currentChanged);
    QSignalSpy names(&store, &TableStore::nameChanged);
    const CSVTable table{{QStringLiteral("a"), QStringLiteral("b")}, {{QStringLiteral("1"), QStringLiteral("2")}}};

    store.setCurrent(table);
    store.setCurrent(table);
    store.setName(QStringLiteral("umsatz.csv"));
    store.setName(QStringLiteral("umsatz.csv"));

    EXPECT_EQ(tables.count(), 2);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(store.current(), table);
    EXPECT_EQ(store.name(), QStringLiteral("umsatz.csv"));
    store.resetForTesting();
}
