// Sanitizer builds only, linked into every program: a library, once loaded,
// stays loaded until the process ends. The GL drivers that Mesa opens and
// closes again behind SDL keep allocations they never free; after an unload
// LeakSanitizer finds them in memory that no module owns, and the
// suppressions by library name (lsan.supp) could not apply to them. With
// every library still mapped at exit, each leak names its library.

extern "C" int dlclose(void*) { return 0; }
