# Fails unless every object in OBJECTS (separated by "|")
#  - defines external symbols only whose names contain one of TAGS (the
#    build's own namespaces, separated by "|"): a weak definition of anything else (an inline
#    function or template instance of the standard library, say) could be
#    merged by the linker with the baseline build's copy, so that one build
#    runs the other's code;
#  - has no load-time initialisers (.init_array / .ctors), which would run
#    before the CPU check.
# Writes STAMP on success.
foreach(var NM OBJDUMP OBJECTS TAGS STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_symbols.cmake: ${var} not set")
  endif()
endforeach()

string(REPLACE "|" ";" OBJECTS "${OBJECTS}")
string(REPLACE "|" ";" TAGS "${TAGS}")
list(LENGTH OBJECTS count)
if(count EQUAL 0)
  message(FATAL_ERROR "check_symbols.cmake: no objects")
endif()

# The one shared weak definition allowed: the hidden pointer to the C++
# exception personality routine that every object using exceptions carries.
# It is data, the same in every object, and holds no code of either build.
set(allowed "DW.ref.__gxx_personality_v0")

set(bad "")
foreach(obj IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} -P -g --defined-only ${obj}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${obj}: ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX MATCH "^[^ ]+" sym "${line}")
    set(ours FALSE)
    if(sym IN_LIST allowed)
      set(ours TRUE)
    endif()
    foreach(tag IN LISTS TAGS)
      string(FIND "${sym}" "${tag}" at)
      if(NOT at EQUAL -1)
        set(ours TRUE)
      endif()
    endforeach()
    if(NOT ours)
      list(APPEND bad "${obj}: ${line}")
    endif()
  endforeach()
  if(OBJDUMP)
    execute_process(COMMAND ${OBJDUMP} -h ${obj} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND sections MATCHES "\\.(init_array|ctors)")
      list(APPEND bad "${obj}: has load-time initialisers")
    endif()
  endif()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "AVX2 dense kernels define symbols outside their namespaces:\n  ${text}")
endif()
file(WRITE ${STAMP} "checked ${count} objects\n")
