# zemba_target_headers(<target> [PUBLIC <pattern>...] [PRIVATE <pattern>...] [EXCLUDE <header>...])
#
# A target sees its own headers and those of the targets it links, nothing else, so a wrong-way include
# fails to compile. No target exports the source root: each exports a folder of the build tree that
# holds links to its PUBLIC headers at their paths from the root (#include "engine/physics/Physics.h"
# reads as before), and its PRIVATE headers (a back end's, such as bullet/ or gl/) are staged for its
# own sources alone. Patterns are relative to the calling folder; one without a wildcard must name a
# file. EXCLUDE leaves out headers a pattern matched (those of another target in the same folder). The
# links are made afresh at every configure, so a header that moved leaves none behind.
function(zemba_target_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE;EXCLUDE")
  file(RELATIVE_PATH folder "${ZEMBA_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(stage "${CMAKE_BINARY_DIR}/headers/${target}")
  file(REMOVE_RECURSE "${stage}")
  foreach(scope PUBLIC PRIVATE)
    file(MAKE_DIRECTORY "${stage}/${scope}")
    foreach(pattern IN LISTS arg_${scope})
      file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
        "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
      if(NOT headers AND NOT pattern MATCHES "[*?]")
        message(FATAL_ERROR "${target}: there is no header ${folder}/${pattern}")
      endif()
      if(arg_EXCLUDE)
        list(REMOVE_ITEM headers ${arg_EXCLUDE})
      endif()
      foreach(header IN LISTS headers)
        set(link "${stage}/${scope}/${folder}/${header}")
        get_filename_component(linkDir "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${linkDir}")
        file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${link}" SYMBOLIC)
      endforeach()
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${stage}/PUBLIC")
  else()
    target_include_directories(${target} PUBLIC "${stage}/PUBLIC" PRIVATE "${stage}/PRIVATE")
  endif()
endfunction()
