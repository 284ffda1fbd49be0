# A target's precompiled header. Built with CMAKE_DISABLE_PRECOMPILE_HEADERS (worktrees sharing
# one compiler cache, cmake/CompilerCache.cmake), the header is still read first, as a forced
# include, so every source compiles the same in both modes.
function(tavo_precompile_header target header)
  get_filename_component(path "${header}" ABSOLUTE)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE "SHELL:-include ${path}")
  else()
    target_precompile_headers(${target} PRIVATE "${path}")
  endif()
endfunction()

# A target that reuses another's precompiled header (`header` is that header's path).
function(tavo_reuse_precompiled_header target from header)
  get_filename_component(path "${header}" ABSOLUTE)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE "SHELL:-include ${path}")
  else()
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
