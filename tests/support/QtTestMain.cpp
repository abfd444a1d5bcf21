// The main of the suites that need an application object for the whole run:
// widgets, fonts and text measuring. Test discovery runs the program without
// the test environment, so the platform is the offscreen one unless another
// is set.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
