#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need an application object. They always run offscreen, also when CTest lists
// their cases (which happens without the test's environment).
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
