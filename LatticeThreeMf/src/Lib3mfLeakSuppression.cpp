// Built into each program that reads 3MF files, and only into programs (a static library's
// member holding nothing but this would never be linked).
//
// lib3mf 1.8 opens the entries of a 3MF package with libzip's zip_fopen_index and never closes
// them (COpcPackageReader::openZIPEntryIndexed): a few hundred bytes per file read, which are not
// ours to free. LeakSanitizer is told to pass over them, without a report that it did, so that
// standard error stays as the program wrote it; every other leak still fails a sanitized run.
// libzip has no frame pointers, so its own frames are all a fast unwind sees.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LATTICE_TOOL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LATTICE_TOOL_ADDRESS_SANITIZER 1
#endif

#if defined(LATTICE_TOOL_ADDRESS_SANITIZER)
// The names LeakSanitizer looks for.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreserved-identifier"
#endif
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libzip.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#endif
