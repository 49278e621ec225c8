# The Python 3 interpreter for the tests that make and check drawings and
# rasters with Debian's python3-ezdxf, python3-gdal and python3-numpy: the
# first of the interpreter CMake finds and the system's own that imports
# every module asked for. An interpreter of a user's own environment (a
# virtualenv, pyenv) often lacks them, so the system's is tried too.
#
#   coordconv_python_with(VAR ezdxf osgeo.gdal numpy)
#
# sets VAR to the interpreter, or to an empty value when none imports them.
function(coordconv_python_with var)
  set(candidates)
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(Python3_EXECUTABLE)
    list(APPEND candidates "${Python3_EXECUTABLE}")
  endif()
  find_program(system_python NAMES python3 NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH
               NO_SYSTEM_ENVIRONMENT_PATH NO_CACHE)
  if(system_python)
    list(APPEND candidates "${system_python}")
  endif()
  list(JOIN ARGN ", " modules)
  foreach(candidate IN LISTS candidates)
    execute_process(COMMAND "${candidate}" -c "import ${modules}" RESULT_VARIABLE failed
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
      set(${var} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(WARNING "No Python 3 interpreter imports ${modules}: the tests that need them are left out")
  set(${var} "" PARENT_SCOPE)
endfunction()
