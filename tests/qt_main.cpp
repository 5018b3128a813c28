#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need an application object; the platform is set to offscreen by CTest.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
