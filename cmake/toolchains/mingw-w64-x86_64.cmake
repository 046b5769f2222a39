# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compiler (package
# g++-mingw-w64-x86-64-posix) and runs the programs it builds under Wine:
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#
# The DLLs and programs link the compiler's runtime statically, so they need nothing beyond the
# system's own DLLs (and ZURMathStream.dll). Boost's header-only libraries come from the build
# machine's libboost-dev.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_lattice_mingw_target x86_64-w64-mingw32)
# The posix flavour's libstdc++ has std::thread and std::mutex; the win32 flavour's has neither.
set(CMAKE_C_COMPILER ${_lattice_mingw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_lattice_mingw_target}-g++-posix)
set(CMAKE_RC_COMPILER ${_lattice_mingw_target}-windres)

# Libraries, headers and packages for the target come from the MinGW-w64 tree, and from the
# folders given with -DCMAKE_FIND_ROOT_PATH (Windows packages installed elsewhere), only; programs
# that run during the build are the build machine's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_lattice_mingw_target})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in statically: a DLL or program built here imports
# system DLLs only, and runs without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The toolchain file is read again for every try_compile; the set-up below belongs to the real
# build folder only.
get_property(_lattice_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _lattice_in_try_compile)
  # Boost is header-only here, so the build machine's headers serve the target too. They are
  # handed over alone, through a folder that holds nothing but a link to them: the whole of the
  # build machine's include folder would put its C library's headers before MinGW's.
  set(LATTICE_BUILD_MACHINE_BOOST_DIR /usr/include/boost
      CACHE PATH "The build machine's Boost headers (the boost folder itself)")
  set(_lattice_boost_include_dir ${CMAKE_BINARY_DIR}/mingw-w64-boost-include)
  if(NOT EXISTS ${_lattice_boost_include_dir}/boost/version.hpp)
    file(MAKE_DIRECTORY ${_lattice_boost_include_dir})
    file(CREATE_LINK ${LATTICE_BUILD_MACHINE_BOOST_DIR} ${_lattice_boost_include_dir}/boost
         SYMBOLIC)
  endif()
  set(Boost_INCLUDE_DIR ${_lattice_boost_include_dir}
      CACHE PATH "Folder holding only a link to the build machine's Boost headers")
  # The build machine's BoostConfig.cmake would hand out its whole include folder again.
  set(Boost_NO_BOOST_CMAKE ON)

  # Programs built here run under Wine, in a Wine prefix of the build folder's own.
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
                                      ${CMAKE_BINARY_DIR}/wineprefix)
  endif()
endif()
