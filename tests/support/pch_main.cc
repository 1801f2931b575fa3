// The program that builds the precompiled header every test program reuses; it has no tests of its own.
int main() { return 0; }
