// The one QApplication of a Qt test process, offscreen: made by the first test that needs it
// and deleted when the tests end, before the process exits (Qt's own statics are gone by then,
// and an application destroyed after them crashes).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <memory>

namespace testing_support {

inline std::unique_ptr<QApplication>& qt_application_slot() {
    static std::unique_ptr<QApplication> app;
    return app;
}

inline QApplication& qt_application() {
    if (!qt_application_slot()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tollmere_qt_tests";
        static char* argv[] = {name, nullptr};
        qt_application_slot() = std::make_unique<QApplication>(argc, argv);
    }
    return *qt_application_slot();
}

struct QtApplicationEnd : ::testing::Environment {
    void TearDown() override { qt_application_slot().reset(); }
};
inline const auto* const kQtApplicationEnd = ::testing::AddGlobalTestEnvironment(new QtApplicationEnd);

}  // namespace testing_support
