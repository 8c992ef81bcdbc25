# Reads modemlib/abi/modem_operations.def, the one table of the modem
# library's operations, for the lists a build needs outside C++: the Windows
# .def files and the Linux export maps.
#
# wexal_modem_operations(<prefix>) sets
#   <prefix>_NAMES      every operation, in the table's order
#   <prefix>_ORDINAL_<name>   its ordinal in GobiApi.dll (0: by name only)
#   <prefix>_ARG_BYTES_<name> its arguments' bytes on the 32-bit build
set(WEXAL_MODEM_OPERATIONS_TABLE ${CMAKE_CURRENT_LIST_DIR}/../modemlib/abi/modem_operations.def)

function(wexal_modem_operations prefix)
  file(STRINGS ${WEXAL_MODEM_OPERATIONS_TABLE} rows REGEX "^WEXAL_MODEM_OPERATION\\(")
  set(names "")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^WEXAL_MODEM_OPERATION\\(([A-Za-z0-9]+), ([0-9]+), \\(([^)]*)\\)")
      message(FATAL_ERROR "modem_operations.def: a row not in the table's form: ${row}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(ordinal ${CMAKE_MATCH_2})
    set(parameters "${CMAKE_MATCH_3}")
    # One 32-bit slot per parameter.
    set(bytes 0)
    if(NOT parameters STREQUAL "")
      string(REGEX MATCHALL "," commas "${parameters}")
      list(LENGTH commas count)
      math(EXPR bytes "4 * (${count} + 1)")
    endif()
    list(APPEND names ${name})
    set(${prefix}_ORDINAL_${name} ${ordinal} PARENT_SCOPE)
    set(${prefix}_ARG_BYTES_${name} ${bytes} PARENT_SCOPE)
  endforeach()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WEXAL_MODEM_OPERATIONS_TABLE})
endfunction()

# wexal_modem_version_script(<file> [extra export...]): a GNU ld version
# script that exports the operations (and the extra names given) and nothing
# else, so neither a library's own C++ symbols nor those of what it links may
# interpose on the tool's.
function(wexal_modem_version_script file)
  wexal_modem_operations(op)
  set(text "{\n  global:\n")
  foreach(name IN LISTS op_NAMES ARGN)
    string(APPEND text "    ${name};\n")
  endforeach()
  string(APPEND text "  local: *;\n};\n")
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()

# wexal_modem_module_definition(<file> <library> [STDCALL]): the .def of a
# GobiApi.dll: every operation at the vendor's ordinal. The operations the
# tool resolves by name get ordinals from 900 up, far above the vendor's
# range, since a PE export always has one. STDCALL names those three as MSVC
# decorates a __stdcall function (_Name@<argument bytes>), the way a vendor's
# DLL built without a .def exports them; STDCALL_MINGW as mingw's linker
# exports them without --kill-at (Name@<argument bytes>).
function(wexal_modem_module_definition file library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "STDCALL;STDCALL_MINGW" "" "")
  wexal_modem_operations(op)
  set(text "; Made from modemlib/abi/modem_operations.def.\nLIBRARY ${library}\nEXPORTS\n")
  set(next_by_name 900)
  foreach(name IN LISTS op_NAMES)
    set(ordinal ${op_ORDINAL_${name}})
    if(ordinal EQUAL 0)
      set(ordinal ${next_by_name})
      math(EXPR next_by_name "${next_by_name} + 1")
      set(decorated "${name}@${op_ARG_BYTES_${name}}")
      if(arg_STDCALL)
        string(APPEND text "    _${decorated} = ${decorated} @${ordinal}\n")
        continue()
      elseif(arg_STDCALL_MINGW)
        string(APPEND text "    ${decorated} @${ordinal}\n")
        continue()
      endif()
    endif()
    string(APPEND text "    ${name} @${ordinal}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()
