/*
 * Asks the module loader for each optional part in turn: the module's file must be found beside
 * the program, its factory resolved by name, and the module then reported as loaded. Asking for
 * the factory is what loads the module, so the load state is checked after it. The second test
 * covers the other side, where nothing is found and the answers are null or empty instead of an
 * error.
 */
#include "platform/process/ModuleLoader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each optional part's module is found beside the program and makes its implementation.
TEST(ModuleLoader, EveryModuleLoadsFromBesideTheProgramAndHasItsFactory) {
    struct Case {
        const char* module;
        const char* factory;
    };
    // A module may appear in several rows, one for each factory it exports; `velmora-network` has
    // four, so its later rows ask a module that is already loaded.
    for (const Case& c : {Case{"velmora-text-recognition", "velmoraTextRecognizer"},
                          Case{"velmora-mail", "velmoraMimeParser"}, Case{"velmora-scanner", "velmoraScanner"},
                          Case{"velmora-speech", "velmoraSpeechEngine"},
                          Case{"velmora-speech-recognition", "velmoraSpeechDecoder"},
                          Case{"velmora-photo-metadata", "velmoraPhotoMetadata"},
                          Case{"velmora-zip", "velmoraZipWriter"}, Case{"velmora-calendar", "velmoraIcsFormat"},
                          Case{"velmora-network", "velmoraHttpTransport"}, Case{"velmora-network", "velmoraHostLookup"},
                          Case{"velmora-multimedia", "velmoraSoundSink"}, Case{"velmora-multimedia", "velmoraSoundSource"},
                          Case{"velmora-multimedia", "velmoraCamera"},
                          Case{"velmora-network", "velmoraLocalLineListener"},
                          Case{"velmora-network", "velmoraLocalLineConnection"}}) {
        const QString name = QString::fromLatin1(c.module);
        EXPECT_FALSE(ModuleLoader::pathIn(QCoreApplication::applicationDirPath(), name).isEmpty()) << c.module;
        // The pointer is only compared with null and never called, so a plain `void (*)()` does
        // for every factory, whatever its real signature.
        EXPECT_NE(ModuleLoader::factory<void (*)()>(name, c.factory), nullptr) << c.module;
        EXPECT_TRUE(ModuleLoader::isLoaded(name)) << c.module;
        // A loaded module without the asked symbol also gives null, so null alone does not tell a
        // missing module from a missing factory.
        EXPECT_EQ(ModuleLoader::factory<void (*)()>(name, "noSuchFactory"), nullptr) << c.module;
    }
}

// A module that is not there gives no factory: the part says so as when its library is absent.
TEST(ModuleLoader, AMissingModuleGivesNoFactory) {
    EXPECT_EQ(ModuleLoader::factory<void (*)()>(QStringLiteral("velmora-no-such-part"), "velmoraScanner"), nullptr);
    EXPECT_FALSE(ModuleLoader::isLoaded(QStringLiteral("velmora-no-such-part")));
    // Asked again, it is not looked for again and still gives nothing.
    EXPECT_EQ(ModuleLoader::factory<void (*)()>(QStringLiteral("velmora-no-such-part"), "velmoraScanner"), nullptr);

    const QTemporaryDir folder;
    EXPECT_EQ(ModuleLoader::pathIn(folder.path(), QStringLiteral("velmora-mail")), QString());
    // An empty folder name finds nothing, just as an empty folder does.
    EXPECT_EQ(ModuleLoader::pathIn(QString(), QStringLiteral("velmora-mail")), QString());
}
