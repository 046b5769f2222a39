// lib3mf 1.8 opens the entries of a 3MF package with libzip's zip_fopen_index and never closes
// them: a few hundred bytes per file read, not ours to free. LeakSanitizer is told to pass over
// them quietly; every other leak still fails a sanitized run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DESIGN_TESTS_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DESIGN_TESTS_ADDRESS_SANITIZER 1
#endif

#if defined(DESIGN_TESTS_ADDRESS_SANITIZER)
// NOLINTBEGIN(bugprone-reserved-identifier): the names LeakSanitizer looks for.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libzip.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
// NOLINTEND(bugprone-reserved-identifier)
#endif
