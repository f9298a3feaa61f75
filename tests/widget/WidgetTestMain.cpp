#include <gtest/gtest.h>

#include <QApplication>

// Menus and tray icons need a QApplication; offscreen, also when ctest lists them.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
