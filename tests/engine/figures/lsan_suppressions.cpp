// Fontconfig, which librsvg uses to find fonts for text, keeps its font
// cache until the process ends; LeakSanitizer would report that cache.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
