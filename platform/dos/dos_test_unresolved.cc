// A module for the loader's tests that uses a function nothing defines.
extern "C" int kelpoDosNowhere();
extern "C" __attribute__((visibility("default"))) int kelpoDosUnresolved() {
  return kelpoDosNowhere();
}
