#include "TestRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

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

// Our own sanitizer settings. A leak in the test process fails it, except the few one-time
// allocations of system libraries listed in the suppressions file. The programs a test starts
// inherit ASAN_OPTIONS below, without leak checks: several of them run QtWebEngine, whose own
// leaks are not ours to fail on. Tests of QtWebEngine set ASAN_OPTIONS themselves (CTest), which
// replaces these defaults.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:detect_odr_violation=0"; }
extern "C" const char* __lsan_default_options() {
    return "suppressions=" NUVIX_SOURCE_DIR "/tests/support/lsan-suppressions.txt";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int RunTests(int argc, char** argv, bool widgets) {
#if defined(__SANITIZE_ADDRESS__)
    // GLib reads G_SLICE as it loads, before main: without it, GObjects (GMime's too) come from
    // its slab allocator, whose blocks stay reachable, so a leaked one would go unseen. Start
    // again with it set (before the options below, which are meant for the programs tests start).
    if (qEnvironmentVariableIsEmpty("G_SLICE")) {
        qputenv("G_SLICE", "always-malloc");
        execv("/proc/self/exe", argv);
        std::perror("/proc/self/exe");
        return 1;
    }
#endif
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
