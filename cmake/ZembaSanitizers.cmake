# Sanitizer lanes apply to every target of the build, libraries included, so reports point at our code.
# GCC's "undefined" group leaves out float-cast-overflow (a float beyond the target integer's range,
# infinity or NaN cast to an integer), which content values out of range produce; it is asked for by name.
if(ZEMBA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(ZEMBA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZEMBA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZEMBA_SANITIZE must be empty, 'address' or 'thread', not '${ZEMBA_SANITIZE}'")
endif()
