// Defaults of the sanitizers for every test program, read by their runtimes at start-up (the
// environment can still override them). Unused in builds without sanitizers.
extern "C" {

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks inside system libraries that SDL loads under a display: its D-Bus connection is kept for
// the life of the process on purpose.
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

}  // extern "C"
