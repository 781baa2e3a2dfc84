# zemba_target_defaults(target): the strict warning set and the determinism flag.
function(zemba_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
    -Wcast-align -Wimplicit-fallthrough
    # Headless runs must match across machines: no fused multiply-add contraction in the simulation.
    -ffp-contract=off)
  if(ZEMBA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
