# The warning set of all our code, native and cross-built; kept clean.
set(TAVO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wnull-dereference -Wimplicit-fallthrough -Werror=return-type)

function(tavo_target_warnings target)
  target_compile_options(${target} PRIVATE ${TAVO_WARNINGS})
endfunction()
