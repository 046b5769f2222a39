# Reads a DLL's export and import tables with objdump and checks them:
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DDLL=<file.dll>
#         [-DEXPECTED_EXPORTS=<list file>] [-DEXPORTED_CLASSES=<class,...>]
#         [-DALLOWED_IMPORTS=<dll,...>] [-DREQUIRED_IMPORTS=<function,...>]
#         -P CheckWindowsDll.cmake
# - every line of EXPECTED_EXPORTS is an export (demangled; a line ending in "(" matches any
#   parameters), and plain names are exported undecorated;
# - with EXPORTED_CLASSES, nothing else is exported than their members, type information and
#   virtual tables, and the plain names of EXPECTED_EXPORTS: no runtime symbol leaks out;
# - the DLL imports from system DLLs and ALLOWED_IMPORTS only, never from the compiler's runtime
#   DLLs, which the static link keeps inside;
# - every function of REQUIRED_IMPORTS is imported.
cmake_minimum_required(VERSION 3.25)

foreach(required OBJDUMP CXXFILT DLL)
  if(NOT ${required})
    message(FATAL_ERROR "CheckWindowsDll.cmake needs -D${required}=...")
  endif()
endforeach()
# Lists come comma-separated: a semicolon does not survive the test command line.
foreach(listArgument EXPORTED_CLASSES ALLOWED_IMPORTS REQUIRED_IMPORTS)
  string(REPLACE "," ";" ${listArgument} "${${listArgument}}")
endforeach()

execute_process(
  COMMAND ${OBJDUMP} -p ${DLL}
  OUTPUT_VARIABLE dump
  RESULT_VARIABLE dumpResult)
if(NOT dumpResult EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed: ${dumpResult}")
endif()
string(REPLACE ";" "\\;" dump "${dump}")
string(REPLACE "\n" ";" dumpLines "${dump}")

# The export names: the "[Ordinal/Name Pointer] Table" section, one "[ n] name" line each.
# The import tables: a "DLL Name: x" line, then one "vma hint name" line per function.
set(exports)
set(importedDlls)
set(importedFunctions)
set(section none)
foreach(line IN LISTS dumpLines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(section exports)
  elseif(line MATCHES "^[ \t]*DLL Name: (.+)$")
    set(section imports)
    string(STRIP "${CMAKE_MATCH_1}" dllName)
    list(APPEND importedDlls "${dllName}")
  elseif(section STREQUAL "exports" AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "imports" AND line MATCHES "^[ \t]*[0-9a-f]+[ \t]+[0-9]+[ \t]+([^ \t]+)")
    list(APPEND importedFunctions "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    if(section STREQUAL "exports")
      set(section none)
    endif()
  endif()
endforeach()

set(failures)

if(EXPECTED_EXPORTS)
  if(NOT exports)
    message(FATAL_ERROR "${DLL} exports nothing")
  endif()
  list(JOIN exports "\n" mangled)
  file(WRITE ${DLL}.exports.txt "${mangled}\n")
  execute_process(
    COMMAND ${CXXFILT}
    INPUT_FILE ${DLL}.exports.txt
    OUTPUT_VARIABLE demangled
    RESULT_VARIABLE filtResult)
  file(REMOVE ${DLL}.exports.txt)
  if(NOT filtResult EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed: ${filtResult}")
  endif()
  string(REPLACE ";" "\\;" demangled "${demangled}")
  string(REPLACE "\n" ";" demangledExports "${demangled}")
  list(REMOVE_ITEM demangledExports "")

  file(STRINGS ${EXPECTED_EXPORTS} expectedLines)
  set(plainNames)
  foreach(expected IN LISTS expectedLines)
    if(expected MATCHES "^#" OR expected STREQUAL "")
      continue()
    endif()
    if(NOT expected MATCHES "[:(]")
      # A plain name must stand in the table as it is, without decoration.
      list(APPEND plainNames "${expected}")
      if(NOT expected IN_LIST exports)
        list(APPEND failures "not exported under its plain name: ${expected}")
      endif()
    elseif(expected MATCHES "\\($")
      set(found FALSE)
      foreach(name IN LISTS demangledExports)
        string(FIND "${name}" "${expected}" at)
        if(at EQUAL 0)
          set(found TRUE)
          break()
        endif()
      endforeach()
      if(NOT found)
        list(APPEND failures "not exported: ${expected}...)")
      endif()
    elseif(NOT expected IN_LIST demangledExports)
      list(APPEND failures "not exported: ${expected}")
    endif()
  endforeach()

  if(EXPORTED_CLASSES)
    foreach(name IN LISTS demangledExports)
      if(name IN_LIST plainNames)
        continue()
      endif()
      set(known FALSE)
      foreach(class IN LISTS EXPORTED_CLASSES)
        if(name MATCHES "^${class}::" OR name MATCHES "^(typeinfo for|typeinfo name for|vtable for) ${class}$")
          set(known TRUE)
          break()
        endif()
      endforeach()
      if(NOT known)
        list(APPEND failures "exported, but not the library's own: ${name}")
      endif()
    endforeach()
  endif()
endif()

# Which DLLs the loader must find: the system's own, and those the caller allows.
if(NOT importedDlls)
  list(APPEND failures "no import table found")
endif()
set(systemDlls kernel32.dll msvcrt.dll ntdll.dll user32.dll advapi32.dll ucrtbase.dll)
string(TOLOWER "${ALLOWED_IMPORTS}" allowedDlls)
foreach(dll IN LISTS importedDlls)
  string(TOLOWER "${dll}" lowerDll)
  if(NOT lowerDll IN_LIST systemDlls AND NOT lowerDll IN_LIST allowedDlls
     AND NOT lowerDll MATCHES "^api-ms-win-")
    list(APPEND failures "imports from a DLL that is not the system's: ${dll}")
  endif()
endforeach()
foreach(function IN LISTS REQUIRED_IMPORTS)
  if(NOT function IN_LIST importedFunctions)
    list(APPEND failures "does not import ${function}")
  endif()
endforeach()

list(LENGTH exports exportCount)
list(JOIN importedDlls ", " importList)
message(STATUS "${DLL}: ${exportCount} exports; imports from ${importList}")
if(failures)
  list(JOIN failures "\n  " failureText)
  message(FATAL_ERROR "${DLL}:\n  ${failureText}")
endif()
