#include <gtest/gtest.h>

#include <QApplication>

// Menus and tray icons need a QApplication; the tests run on the offscreen platform.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
