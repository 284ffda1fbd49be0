# The warning set of all our code, native and cross-built; kept clean.
set(TAVO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wnull-dereference -Wimplicit-fallthrough -Werror=return-type)
# The test command builds with it on, so that a new warning fails the run instead of scrolling by.
option(TAVO_WARNINGS_AS_ERRORS "Treat every warning of our code as an error" OFF)
if(TAVO_WARNINGS_AS_ERRORS)
  list(APPEND TAVO_WARNINGS -Werror)
endif()

function(tavo_target_warnings target)
  target_compile_options(${target} PRIVATE ${TAVO_WARNINGS})
endfunction()
