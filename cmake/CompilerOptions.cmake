# Flags shared by all native code.
#
# Guest code depends on exact IEEE results: single-precision multiply-add is fma in double rounded
# once more to single, so the compiler must never fuse or reorder on its own (-ffp-contract=off,
# never -ffast-math), while -mfma lets the explicit fma calls compile to one instruction.
# The guest switches the rounding mode at run time, so -frounding-math keeps the compiler from
# folding or moving arithmetic on the assumption of round-to-nearest.
# -fnon-call-exceptions lets a fault inside guest memory leave the faulting frame as a guest
# exception (see docs/exceptions-and-jumps.md).
add_compile_options(-ffp-contract=off -mfma -fno-fast-math -frounding-math -fnon-call-exceptions)

include(${CMAKE_CURRENT_LIST_DIR}/Warnings.cmake)

if(TAVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
