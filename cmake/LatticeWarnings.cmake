# lattice_set_warnings(<target>): the project's warning level, errors when asked for.
function(lattice_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(LATTICEMODEL_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # Names the implementation reserves (_Upper, __any) declared in the project's own code: clang
    # checks them as it compiles, for free (clang-tidy's check of the same walks every name of
    # the system headers too). Macros are left out: the core's result header defines the
    # platform's own guard, _HRESULT_DEFINED, on purpose.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${target} PRIVATE -Wreserved-identifier -Wno-reserved-macro-identifier)
    endif()
    if(LATTICEMODEL_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
