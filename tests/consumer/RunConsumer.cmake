# cmake -P RunConsumer.cmake with -D MODE=install|find-package|build-tree|pkg-config|subdirectory
# and the folders and tools the test registration passes (see CMakeLists.txt). Each mode builds
# and runs the consumer program one way, and stops with an error at the first step that fails.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" EMULATOR "${EMULATOR}")
if(TOOLCHAIN_FILE)
  set(COMPILER_SETTING "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
else()
  set(COMPILER_SETTING "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  message(STATUS "${what}: ok")
  set(STEP_OUTPUT "${output}" PARENT_SCOPE)
endfunction()

# The folder find_package took the package from, in a configured consumer build.
function(expect_package_from build folder)
  file(STRINGS "${build}/CMakeCache.txt" line REGEX "^LatticeModel_DIR:")
  string(REGEX REPLACE "^[^=]*=" "" found "${line}")
  cmake_path(IS_PREFIX folder "${found}" NORMALIZE inside)
  if(NOT inside)
    message(FATAL_ERROR "find_package took LatticeModel from '${found}', not from ${folder}")
  endif()
endfunction()

# Builds the consumer project at source with the extra cache settings given, then runs it.
function(build_and_run source build)
  file(REMOVE_RECURSE "${build}")
  run_step("configure ${source}" "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}"
           "${COMPILER_SETTING}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
           "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}"
           ${ARGN})
  run_step("build" "${CMAKE_COMMAND}" --build "${build}" --parallel 2)
  run_step("run" ${EMULATOR} "${build}/consumer${EXECUTABLE_SUFFIX}")
  message(STATUS "${STEP_OUTPUT}")
endfunction()

set(consumer "${SOURCE_DIR}/tests/consumer")
if(MODE STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run_step("install into ${PREFIX}" "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${PREFIX}")
elseif(MODE STREQUAL "find-package")
  # A cross toolchain looks for packages below its find roots only: the prefix becomes one.
  set(cross_root "")
  if(TOOLCHAIN_FILE)
    set(cross_root "-DCMAKE_FIND_ROOT_PATH=${PREFIX}")
  endif()
  build_and_run("${consumer}/find-package" "${WORK_DIR}/find-package" "-DCMAKE_PREFIX_PATH=${PREFIX}"
                ${cross_root})
  expect_package_from("${WORK_DIR}/find-package" "${PREFIX}")
  # The version file: another major version is not this package.
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  math(EXPR next_major "${major} + 1")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${consumer}/find-package" -B "${WORK_DIR}/find-package-v2"
            -G "${GENERATOR}" "${COMPILER_SETTING}" "-DCMAKE_PREFIX_PATH=${PREFIX}" ${cross_root}
            -DLATTICEMODEL_REQUIRED_VERSION=${next_major}.0
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "find_package(LatticeModel ${next_major}.0) accepted version ${VERSION}")
  endif()
elseif(MODE STREQUAL "build-tree")
  build_and_run("${consumer}/find-package" "${WORK_DIR}/build-tree" "-DLatticeModel_DIR=${BINARY_DIR}")
  expect_package_from("${WORK_DIR}/build-tree" "${BINARY_DIR}")
elseif(MODE STREQUAL "subdirectory")
  build_and_run("${consumer}/subdirectory" "${WORK_DIR}/subdirectory"
                "-DLATTICEMODEL_SOURCE_DIR=${SOURCE_DIR}")
elseif(MODE STREQUAL "pkg-config")
  # A plain compiler command line, as a Makefile would write it from pkg-config's answers.
  file(GLOB_RECURSE pc_files "${PREFIX}/LatticeModel.pc")
  list(LENGTH pc_files pc_count)
  if(NOT pc_count EQUAL 1)
    message(FATAL_ERROR "expected one LatticeModel.pc under ${PREFIX}, found: ${pc_files}")
  endif()
  get_filename_component(pc_dir "${pc_files}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  run_step("pkg-config --validate" "${PKG_CONFIG}" --validate LatticeModel)
  run_step("pkg-config --modversion" "${PKG_CONFIG}" --modversion LatticeModel)
  string(STRIP "${STEP_OUTPUT}" modversion)
  if(NOT modversion STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config reports version ${modversion}, not ${VERSION}")
  endif()
  run_step("pkg-config --cflags" "${PKG_CONFIG}" --cflags LatticeModel)
  separate_arguments(cflags UNIX_COMMAND "${STEP_OUTPUT}")
  run_step("pkg-config --libs" "${PKG_CONFIG}" --libs LatticeModel)
  separate_arguments(libs UNIX_COMMAND "${STEP_OUTPUT}")
  run_step("pkg-config --variable=libdir" "${PKG_CONFIG}" --variable=libdir LatticeModel)
  string(STRIP "${STEP_OUTPUT}" libdir)
  separate_arguments(extra_cxx UNIX_COMMAND "${CXX_FLAGS}")
  separate_arguments(extra_link UNIX_COMMAND "${LINKER_FLAGS}")
  file(MAKE_DIRECTORY "${WORK_DIR}/pkg-config")
  set(program "${WORK_DIR}/pkg-config/consumer${EXECUTABLE_SUFFIX}")
  if(EXECUTABLE_SUFFIX STREQUAL ".exe")
    # Windows: the libraries are import libraries, which a -static link does not look for, and
    # the loader finds the DLLs beside the program rather than by a run path.
    set(libs -Wl,-Bdynamic ${libs} -Wl,-Bstatic)
    file(GLOB dlls "${PREFIX}/bin/*.dll")
    file(COPY ${dlls} DESTINATION "${WORK_DIR}/pkg-config")
  else()
    list(APPEND libs "-Wl,-rpath,${libdir}")
  endif()
  run_step("compile and link" "${CXX_COMPILER}" -std=c++17 ${extra_cxx} ${cflags}
           "${consumer}/consumer.cpp" -o "${program}" ${extra_link} ${libs})
  run_step("run" ${EMULATOR} "${program}")
  message(STATUS "${STEP_OUTPUT}")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
