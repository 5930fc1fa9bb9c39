// The entry point of test programs without widgets (nuvix_test(... CORE)): see TestRun.h.
#include "TestRun.h"

int main(int argc, char** argv) { return RunTests(argc, argv, false); }
