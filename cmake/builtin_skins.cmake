# The built-in skins as resources/skins/builtin_skins.inc lists them, for the builds that
# carry them: QUORVEL_BUILTIN_SKIN_NAMES (skin01 ...) in number order, from 1 up.
set(QUORVEL_BUILTIN_SKIN_LIST ${CMAKE_SOURCE_DIR}/resources/skins/builtin_skins.inc)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${QUORVEL_BUILTIN_SKIN_LIST})
file(STRINGS ${QUORVEL_BUILTIN_SKIN_LIST} entries REGEX "^QUORVEL_BUILTIN_SKIN")
set(QUORVEL_BUILTIN_SKIN_NAMES)
set(expected 1)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "^QUORVEL_BUILTIN_SKIN\\(([0-9]+), (skin[0-9]+), [0-9]+\\)$")
    message(FATAL_ERROR "resources/skins/builtin_skins.inc: cannot read \"${entry}\"")
  endif()
  if(NOT CMAKE_MATCH_1 EQUAL expected)
    message(FATAL_ERROR "resources/skins/builtin_skins.inc: skin ${CMAKE_MATCH_1} where ${expected} belongs")
  endif()
  list(APPEND QUORVEL_BUILTIN_SKIN_NAMES ${CMAKE_MATCH_2})
  math(EXPR expected "${expected} + 1")
endforeach()

# quorvel_builtin_skin_files(<folder> <variable>): the skin files of that folder, in number
# order; a file the list names but the folder lacks stops the configuration.
function(quorvel_builtin_skin_files folder variable)
  set(files)
  foreach(name IN LISTS QUORVEL_BUILTIN_SKIN_NAMES)
    if(NOT EXISTS ${folder}/${name}.she)
      message(FATAL_ERROR "resources/skins/builtin_skins.inc lists ${name}, but ${folder} has no ${name}.she")
    endif()
    list(APPEND files ${folder}/${name}.she)
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()
