// Defines one global int, zero-initialized, and nothing else.
int kelpoPlaceholder;
