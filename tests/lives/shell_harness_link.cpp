// The whole-game harness of the shell tests, built into this test program too.
#include "../shell/shell_harness.cpp"
