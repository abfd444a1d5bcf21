// Leaks of the system libraries under Qt's text rendering (fontconfig keeps
// its caches to the end of the process); not ours, and not fixable here.
// LeakSanitizer reads this list when the sanitizer build runs the tests
// (it looks the function up at run time, so it must be visible).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
