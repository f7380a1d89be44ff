// A module for the loader's tests that needs a library no one can find.
extern "C" int kelpoDosGoneValue();
extern "C" __attribute__((visibility("default"))) int kelpoDosNeedsGone() {
  return kelpoDosGoneValue();
}
