// Sanitizer settings compiled into every test program of the sanitizer build,
// so a suite run by hand behaves exactly as it does under CTest.
//
// Leaks are checked. One is excepted: fontconfig 2.14 (Debian 12) loses a few
// hundred bytes while it parses its configuration in FcInit, once per process,
// inside libfontconfig itself. Its frames carry no frame pointers, so the
// report stops inside the library and only the library's name can match it.
// The game calls fontconfig in one place, the installed-font lookup, and frees
// what that lookup allocates.

extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:"
           "strict_string_checks=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
