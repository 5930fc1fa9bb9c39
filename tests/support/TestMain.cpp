// The entry point of test programs that show widgets (the default): see TestRun.h.
#include "TestRun.h"

int main(int argc, char** argv) { return RunTests(argc, argv, true); }
