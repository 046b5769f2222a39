// A library with nothing to run at load or unload: what the compiler's runtime alone puts in the
// tables of load and unload routines, for the comparison in CheckLoadRoutines.cmake.
int LatticeModelTestEmptyFunction();
int LatticeModelTestEmptyFunction() {
  return 0;
}
