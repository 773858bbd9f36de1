// Test entry for everything that needs a QApplication: offscreen unless a display is asked for.
#include <gtest/gtest.h>

#include <QApplication>

#include "look/ClassicStyle.h"
#include "look/Startup.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    pfm::PrepareScaling();
    QApplication app(argc, argv);
    pfm::UseClassicLook();  // the look the program sets at its start
    return RUN_ALL_TESTS();
}
