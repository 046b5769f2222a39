# The optional parts (tests, tools, benchmarks, fuzzers, examples) switch themselves off when
# something they need is missing, with one configure line that says which part and why, so that
# the two libraries configure and build with nothing but a compiler, CMake and Boost's headers.
#
# LATTICEMODEL_REQUIRE_ALL_PARTS=ON turns that line into an error instead: the test command
# configures with it, so that a suite it is meant to run cannot drop out of it unnoticed.
option(LATTICEMODEL_REQUIRE_ALL_PARTS
       "Fail the configure step when an enabled optional part lacks a dependency" OFF)

# lattice_part_off(<part> <reason>...): reports that <part> is off and why, or stops the
# configure step when every enabled part is required. The caller then leaves the part out.
function(lattice_part_off part)
  string(JOIN "" reason ${ARGN})
  if(LATTICEMODEL_REQUIRE_ALL_PARTS)
    message(FATAL_ERROR "LatticeModel: ${part} cannot be built: ${reason} "
                        "(LATTICEMODEL_REQUIRE_ALL_PARTS is ON)")
  endif()
  message(STATUS "LatticeModel: ${part} off: ${reason}")
endfunction()
