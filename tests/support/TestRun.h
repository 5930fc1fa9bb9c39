#pragma once
// Runs the GoogleTest cases of a test program in the environment every test needs (headless Qt
// and WebEngine, sanitizer options that child processes inherit, where the built programs are),
// under a QApplication when the program shows widgets and under a QCoreApplication otherwise
// (much cheaper to start, which every case pays as a process of its own).
int RunTests(int argc, char** argv, bool widgets);
