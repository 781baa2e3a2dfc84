# Draws the garage menu pictures as game/menu/README.md tells a person to, on a machine with no display
# (offscreen GL), and checks that they are there and that nothing was missing on the way (a sprite,
# a shader, a sound). A machine where no GL context can be made says so and passes with nothing to
# look at.
file(REMOVE_RECURSE "${OUT}")
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
execute_process(COMMAND "${GALLERY}" --out "${OUT}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  if(err MATCHES "no GL context")
    message(STATUS "no GL context on this machine: ${err}")
    return()
  endif()
  message(FATAL_ERROR "zemba_menu_gallery exited with ${rc}: ${err}")
endif()
if(err MATCHES "error|warning|not in the atlas")
  message(FATAL_ERROR "the gallery logged problems: ${err}")
endif()
foreach(picture menu-portrait menu-portrait-turret menu-portrait-battle menu-portrait-payout menu-landscape dof-off dof-on
        settings-portrait pause-landscape)
  file(SIZE "${OUT}/${picture}.png" bytes)
  if(bytes LESS 20000)
    message(FATAL_ERROR "${picture}.png is only ${bytes} bytes")
  endif()
endforeach()
message(STATUS "menu gallery drawn into ${OUT}")
