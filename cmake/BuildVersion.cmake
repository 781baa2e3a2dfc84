# cmake -DROOT=<source root> -DOUT=<file.cpp> -P BuildVersion.cmake
# Bakes the build's version into OUT, run at every build: `git describe` of the tree, and when the tree
# has changes not yet committed (untracked files too) a hash of those changes after it; without git,
# a hash of the sources and content the game is built from. An unchanged tree gives the same text, and
# the file is only rewritten when the text changes, so nothing rebuilds for it.
set(version "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ROOT}" describe --always --tags
    RESULT_VARIABLE rc OUTPUT_VARIABLE described ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0 AND NOT described STREQUAL "")
    set(version "${described}")
    execute_process(COMMAND "${GIT_EXECUTABLE}" --no-optional-locks -C "${ROOT}" status --porcelain
      OUTPUT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status STREQUAL "")
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ROOT}" diff HEAD --binary
        OUTPUT_VARIABLE changes ERROR_QUIET)
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ROOT}" ls-files --others --exclude-standard
        OUTPUT_VARIABLE untracked ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REPLACE "\n" ";" untracked "${untracked}")
      foreach(file IN LISTS untracked)
        if(EXISTS "${ROOT}/${file}" AND NOT IS_DIRECTORY "${ROOT}/${file}")
          file(SHA256 "${ROOT}/${file}" fileHash)
          string(APPEND changes "\n${file} ${fileHash}")
        endif()
      endforeach()
      string(SHA256 changesHash "${changes}")
      string(SUBSTRING "${changesHash}" 0 12 changesHash)
      string(APPEND version "-changed-${changesHash}")
    endif()
  endif()
endif()
if(version STREQUAL "")
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/CMakeLists.txt" "${ROOT}/cmake/*" "${ROOT}/app/*"
    "${ROOT}/engine/*" "${ROOT}/game/*" "${ROOT}/support/*" "${ROOT}/content/*")
  list(SORT files)
  set(listing "")
  foreach(file IN LISTS files)
    file(SHA256 "${ROOT}/${file}" fileHash)
    string(APPEND listing "${file} ${fileHash}\n")
  endforeach()
  string(SHA256 sourcesHash "${listing}")
  string(SUBSTRING "${sourcesHash}" 0 16 sourcesHash)
  set(version "sources-${sourcesHash}")
endif()

file(WRITE "${OUT}.new" "// Written by cmake/BuildVersion.cmake at build time.\n#include \"app/BuildVersion.h\"\n\n"
  "const char* zemba::BuildVersion() { return \"${version}\"; }\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
