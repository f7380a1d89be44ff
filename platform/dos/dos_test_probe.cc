// A module for the loader's tests: one entry point to find.
extern "C" __attribute__((visibility("default"))) int kelpoDosProbe() { return 42; }
