# cmake -DGAME_DIR=<game/> -P CheckGameIncludes.cmake: fails, naming each file and include, when game
# code includes anything but engine and game headers by path, the standard library (a bare name such as
# <vector>), glm or nlohmann-json.
file(GLOB_RECURSE files RELATIVE "${GAME_DIR}" "${GAME_DIR}/*.h" "${GAME_DIR}/*.cpp")
set(wrong)
foreach(file IN LISTS files)
  file(STRINGS "${GAME_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" included "${line}")
    if(NOT included MATCHES "^\"(engine|game)/[^\"]+\"" AND NOT included MATCHES "^<(glm|nlohmann)/[^>]+>"
       AND NOT included MATCHES "^<[a-z_0-9]+>")
      list(APPEND wrong "game/${file}: #include ${included}")
    endif()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " lines)
  message(FATAL_ERROR "Game code includes engine and game headers, the standard library, glm and "
    "nlohmann-json only:\n  ${lines}")
endif()
