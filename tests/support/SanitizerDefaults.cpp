// Linked into every test executable of the sanitizer build; VELK_ASAN_DEFAULT_OPTIONS comes from the
// executable's own definition in CMake.

// Leaks inside system libraries built without frame pointers: a report names only the library, so
// a suppression cannot be narrower than that. libdbus keeps a buffer of each connection for the
// life of the process; fontconfig, udev and the web engine keep caches and per-thread state; the
// calendar library's own thread keeps its bus object manager.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libedataserver-1.2.so\n";
}

extern "C" const char* __asan_default_options()
{
    return VELK_ASAN_DEFAULT_OPTIONS;
}
