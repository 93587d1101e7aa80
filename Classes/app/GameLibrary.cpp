// Placeholder translation unit so libgame links before the application
// class exists.
extern "C" const char* game_library_version() { return "0.1"; }
