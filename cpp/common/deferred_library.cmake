# pavix_library_soname(<variable> <library file>...): the soname of the first shared library
# named, read from its dynamic section, for a library opened at run time by that name.
function(pavix_library_soname variable)
  foreach(library IN LISTS ARGN)
    if(library MATCHES "\\.so")
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dynamic
                      RESULT_VARIABLE failed)
      if(NOT failed AND dynamic MATCHES "SONAME +([^\n ]+)")
        set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "no soname found for ${variable} in: ${ARGN}")
endfunction()
