// A library the loader's tests link a module against and that is then never
// found: its recorded name belongs to no file.
extern "C" __attribute__((visibility("default"))) int kelpoDosGoneValue() { return 7; }
