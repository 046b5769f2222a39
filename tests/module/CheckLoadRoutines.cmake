# Checks that the built library runs nothing of its own when it is loaded or unloaded
# (cmake -DNM=... -DOBJDUMP=... -DLIBRARY=... -DREFERENCE=... -P): it imports no routine that
# registers an exit routine (atexit, __cxa_atexit), defines no
# static initialiser or finaliser of its own (the compiler names them _GLOBAL__sub_I_ and
# _GLOBAL__sub_D_), and its tables of routines to run at load and unload are no longer than those
# of REFERENCE, a library with one empty function built by the same compiler with the same flags,
# whose tables hold only the runtime's own entries.
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE imports
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
set(found "")
foreach(routine __cxa_atexit atexit on_exit __cxa_thread_atexit)
  if(imports MATCHES "(^|\n) +U ${routine}(@|\n|$)")
    string(APPEND found " ${routine}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "the library imports routines that run code at load or unload:${found}")
endif()

execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "_GLOBAL__sub_[ID]_[^\n]*" routines "${symbols}")
if(routines)
  message(FATAL_ERROR "the library has static initialisers or finalisers: ${routines}")
endif()

# The sizes of the sections that list routines to run at load and unload, as objdump -h shows.
function(routine_tables file out)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
  endif()
  set(sizes "")
  foreach(section .init_array .fini_array .ctors .dtors)
    string(REPLACE "." "\\." pattern "${section}")
    if(headers MATCHES " ${pattern} +([0-9a-fA-F]+)")
      list(APPEND sizes "${section}=${CMAKE_MATCH_1}")
    else()
      list(APPEND sizes "${section}=none")
    endif()
  endforeach()
  set(${out} "${sizes}" PARENT_SCOPE)
endfunction()
routine_tables(${LIBRARY} library)
routine_tables(${REFERENCE} reference)
if(NOT library STREQUAL reference)
  message(FATAL_ERROR "the library's load and unload tables (${library}) hold more than the "
                      "runtime's own (${reference})")
endif()
