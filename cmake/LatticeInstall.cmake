# Install rules and package files, included by the root CMakeLists.txt when LATTICEMODEL_INSTALL
# is on (the default for the top-level project).
#
# Installed layout (GNUInstallDirs):
#   lib/libLatticeModel.so*, lib/libZURMathStream.so*      the two shared libraries
#   lib/libLatticeMesh.so*                                 the mesh library, where it is built
#   lib/libLatticeProgress.so*, include/LatticeProgress/   the progress-and-cancel type
#   lib/libLatticeCheck.so*, include/LatticeCheck/         the printability check and view
#   share/LatticeModel/profiles/*.json                     the example printer profiles
#   lib/libLatticeMemory.so*, include/LatticeMemory/       the memory budget
#   lib/libLatticeJobs.so*, include/LatticeJobs/           the jobs the tool and Python share
#   lib/libLatticeThreeMf.so*, include/LatticeThreeMf/     3MF packages, where lib3mf was found
#   lib/libLatticeMechanics.so*, include/LatticeMechanics/ the frame solver, where it is built
#   include/LatticeModel/*.h                               both libraries' public headers
#   lib/cmake/LatticeModel/                                find_package(LatticeModel CONFIG)
#   lib/pkgconfig/LatticeModel.pc                          pkg-config --cflags --libs LatticeModel
#   bin/lattice                                            the command-line tool, when built
# The imported targets keep the names used inside this tree: LatticeModel::LatticeModel,
# ZURMathStream::ZURMathStream and, where it is built, LatticeMesh::LatticeMesh. Configuring this tree also writes a package for the build tree
# itself: LatticeModel_DIR=<build folder>.
include(CMakePackageConfigHelpers)

set(LATTICEMODEL_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/LatticeModel"
    CACHE STRING "Where the CMake package files are installed, under the prefix")
mark_as_advanced(LATTICEMODEL_INSTALL_CMAKEDIR)

# Installed side by side, LatticeModel finds ZURMathStream without LD_LIBRARY_PATH.
if(NOT WIN32 AND NOT APPLE)
  set_target_properties(LatticeModel PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(LatticeProgress PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(LatticeMemory PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(TARGET LatticeJobs)
    set_target_properties(LatticeJobs PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  if(TARGET LatticeMesh)
    set_target_properties(LatticeMesh PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endif()

# The targets list their public headers relative to their own folders, but install() would read
# them relative to this one.
set(_lattice_installed_targets LatticeModel ZURMathStream LatticeProgress LatticeMemory)
if(TARGET LatticeJobs)
  list(APPEND _lattice_installed_targets LatticeJobs)
endif()
if(TARGET LatticeDesign)
  list(APPEND _lattice_installed_targets LatticeDesign)
  if(NOT WIN32 AND NOT APPLE)
    set_target_properties(LatticeDesign PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endif()
if(TARGET LatticeMesh)
  list(APPEND _lattice_installed_targets LatticeMesh)
endif()
if(TARGET LatticeThreeMf)
  list(APPEND _lattice_installed_targets LatticeThreeMf)
  if(NOT WIN32 AND NOT APPLE)
    set_target_properties(LatticeThreeMf PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endif()
if(TARGET LatticeCheck)
  list(APPEND _lattice_installed_targets LatticeCheck)
  if(NOT WIN32 AND NOT APPLE)
    set_target_properties(LatticeCheck PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endif()
if(TARGET LatticeMechanics)
  list(APPEND _lattice_installed_targets LatticeMechanics)
  if(NOT WIN32 AND NOT APPLE)
    set_target_properties(LatticeMechanics PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endif()
foreach(_lattice_target IN LISTS _lattice_installed_targets)
  get_target_property(_lattice_folder ${_lattice_target} SOURCE_DIR)
  get_target_property(_lattice_headers ${_lattice_target} PUBLIC_HEADER)
  set(_lattice_absolute_headers "")
  foreach(_lattice_header IN LISTS _lattice_headers)
    cmake_path(ABSOLUTE_PATH _lattice_header BASE_DIRECTORY "${_lattice_folder}")
    list(APPEND _lattice_absolute_headers "${_lattice_header}")
  endforeach()
  set_target_properties(${_lattice_target} PROPERTIES PUBLIC_HEADER "${_lattice_absolute_headers}")
endforeach()

# Installs one of the project's libraries with its public headers under
# include/<header_folder>, in an export set of its own (<target>Targets, namespace <target>::),
# and writes that export set into the build tree as well, for hosts that build against the build
# tree without installing. One export set per namespace: each target keeps its own namespace,
# and a dependency on another of the libraries is recorded across the two sets.
function(lattice_install_library target header_folder)
  install(
    TARGETS ${target}
    EXPORT ${target}Targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${header_folder} COMPONENT Development)
  install(EXPORT ${target}Targets NAMESPACE ${target}::
          DESTINATION ${LATTICEMODEL_INSTALL_CMAKEDIR} COMPONENT Development)
  export(EXPORT ${target}Targets NAMESPACE ${target}::
         FILE "${PROJECT_BINARY_DIR}/${target}Targets.cmake")
endfunction()

# ZURMathStream's headers go beside LatticeModel's, where the INSTALL_INTERFACE of both targets
# points.
lattice_install_library(ZURMathStream LatticeModel)
lattice_install_library(LatticeModel LatticeModel)
lattice_install_library(LatticeProgress LatticeProgress)
lattice_install_library(LatticeMemory LatticeMemory)
if(TARGET LatticeJobs)
  lattice_install_library(LatticeJobs LatticeJobs)
endif()
if(TARGET LatticeDesign)
  lattice_install_library(LatticeDesign LatticeDesign)
endif()
if(TARGET LatticeMesh)
  lattice_install_library(LatticeMesh LatticeMesh)
endif()
if(TARGET LatticeThreeMf)
  lattice_install_library(LatticeThreeMf LatticeThreeMf)
endif()
if(TARGET LatticeCheck)
  lattice_install_library(LatticeCheck LatticeCheck)
endif()
if(TARGET LatticeMechanics)
  lattice_install_library(LatticeMechanics LatticeMechanics)
endif()
if(TARGET lattice)
  install(TARGETS lattice RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
endif()

# The package asks for exactly the Boost version the libraries were built against: Graph, a
# Boost adjacency_list, is part of their interface, and its layout is that version's.
set(LATTICEMODEL_BOOST_VERSION "${Boost_VERSION_MAJOR}.${Boost_VERSION_MINOR}.${Boost_VERSION_PATCH}")

configure_package_config_file(
  cmake/LatticeModelConfig.cmake.in "${PROJECT_BINARY_DIR}/package/LatticeModelConfig.cmake"
  INSTALL_DESTINATION ${LATTICEMODEL_INSTALL_CMAKEDIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/LatticeModelConfigVersion.cmake"
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/LatticeModelConfig.cmake"
              "${PROJECT_BINARY_DIR}/LatticeModelConfigVersion.cmake"
        DESTINATION ${LATTICEMODEL_INSTALL_CMAKEDIR} COMPONENT Development)

# The build tree as a package of its own (its export sets are written above).
configure_package_config_file(
  cmake/LatticeModelConfig.cmake.in "${PROJECT_BINARY_DIR}/LatticeModelConfig.cmake"
  INSTALL_DESTINATION "${PROJECT_BINARY_DIR}" INSTALL_PREFIX "${PROJECT_BINARY_DIR}")

# pkg-config: the prefix is found from the .pc file's own place, so that the installed tree can
# be moved (cmake --install --prefix, DESTDIR) without editing it.
set(LATTICEMODEL_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(LATTICEMODEL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(LATTICEMODEL_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(LATTICEMODEL_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH _lattice_pc_up "/prefix/${LATTICEMODEL_PKGCONFIG_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" _lattice_pc_up "${_lattice_pc_up}")
  set(LATTICEMODEL_PC_PREFIX "\${pcfiledir}/${_lattice_pc_up}")
  set(LATTICEMODEL_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(LATTICEMODEL_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# Boost is header-only here; its folder is named only when the compiler would not search it.
set(LATTICEMODEL_PC_BOOST_CFLAGS "")
foreach(_lattice_boost_dir IN LISTS Boost_INCLUDE_DIRS)
  if(NOT _lattice_boost_dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND LATTICEMODEL_PC_BOOST_CFLAGS " -I${_lattice_boost_dir}")
  endif()
endforeach()
configure_file(cmake/LatticeModel.pc.in "${PROJECT_BINARY_DIR}/LatticeModel.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/LatticeModel.pc" DESTINATION ${LATTICEMODEL_PKGCONFIG_DIR}
        COMPONENT Development)
