// Linked into every test executable of the sanitizer build. VELK_ASAN_DEFAULT_OPTIONS and
// VELK_WEB_TEST come from the executable's definition in CMake.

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
           "leak:libedataserver-1.2.so\n"
#ifdef VELK_WEB_TEST
           // The web engine's threads leave two small blocks taken with calloc, whose caller the
           // unwinder loses at once. Our own code allocates with new.
           "leak:__interceptor_calloc\n"
#endif
            ;
}

extern "C" const char* __asan_default_options()
{
#ifdef VELK_WEB_TEST
    // Debian's web engine deletes some of its own objects through a pointer to a smaller type when a
    // page goes away: with that check on, any test that closes a page would stop inside the engine.
    return "new_delete_type_mismatch=0:" VELK_ASAN_DEFAULT_OPTIONS;
#else
    return VELK_ASAN_DEFAULT_OPTIONS;
#endif
}
