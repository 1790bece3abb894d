// Fontconfig, which librsvg uses to find fonts for text, keeps its font
// cache until the process ends, with its patterns' values as encoded offsets,
// and Pango keeps a font map per thread; the leak checker cannot follow them
// and neither is ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n";
}

// The report of the suppressions used would land on standard error, which
// the program's tests keep empty.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
