#pragma once
// What a program checks on its command line before it makes its application object (and so
// before it needs a display): whether it was asked for its usage, and whether the web engine can
// start at all in this process.

namespace ProgramStart {

// True when an argument is "--help"; the usage text is then printed to standard output and the
// program ends with status 0 without opening a window.
bool HelpRequested(int argc, char** argv, const char* usage);

// False, after one plain line on standard error that says why and what to set, when the process
// runs as root with the web engine's sandbox on: Chromium refuses that and would end the process
// with a log line of its own as soon as the first page is made.
bool WebEngineCanStart(const char* program, int argc, char** argv);

}  // namespace ProgramStart
