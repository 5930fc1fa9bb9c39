#include "TestRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

#ifndef NUVIX_BIN_DIR
#define NUVIX_BIN_DIR ""
#endif
#ifndef NUVIX_SOURCE_DIR
#define NUVIX_SOURCE_DIR ""
#endif

namespace {
void setDefault(const char* name, const char* value) {
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}
}  // namespace

// Our own sanitizer settings: leaks in third-party libraries are not ours to fail on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:detect_odr_violation=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int RunTests(int argc, char** argv, bool widgets) {
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
    setDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    setDefault("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
    setDefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1");
    setDefault("NUVIX_BIN_DIR", NUVIX_BIN_DIR);
    setDefault("NUVIX_SOURCE_DIR", NUVIX_SOURCE_DIR);
    std::unique_ptr<QCoreApplication> app;
    if (widgets) {
        // Views inside loaded libraries use QtWebEngine, which needs this before the application.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
