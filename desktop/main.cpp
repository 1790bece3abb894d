// The tamsel-brellan executable. The command line and the window arrive with
// the application itself; for now the program only exists.
int main() { return 0; }
