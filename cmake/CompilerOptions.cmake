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

# lld links the large programs (every game object goes into each program that runs the game)
# several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TAVO_HAVE_LLD)
if(TAVO_HAVE_LLD)
  # The links also fold the name tables split DWARF leaves in every object into one debugger index
  # and compress the debug sections: without both, the name tables alone made each program that
  # holds the game over 200 MB, and the build trees' dozens of such programs filled the disk.
  add_link_options(-fuse-ld=lld -Wl,--gdb-index -Wl,--compress-debug-sections=zlib)
endif()

# Debug information that keeps the links small and the rebuilds short. The game's files carry line
# tables only in the optimised build with debug information (-g1: backtraces, profiles and
# sanitizer reports still show file and line; variables and types are the Debug build's): full
# information made their compile about 40 % slower, and a records header that most of the game
# reads rebuilds most of the game. The Debug build keeps full information, in .dwo files beside
# the objects (split DWARF), so it never passes through a link. Test sources carry line tables only
# too and are not optimised (-O0 in every build): their assertion and set-up code gains nothing
# from optimisation, which is most of a test file's compile (at -O0 a test group compiles in a
# quarter to a third less time than at -O1, in a third of the time of -O2); the code under test
# keeps its own flags.
set(TAVO_GAME_DEBUG_OPTIONS $<$<CONFIG:Debug>:-gsplit-dwarf> $<$<CONFIG:RelWithDebInfo>:-g1>)
set(TAVO_TEST_BUILD_OPTIONS $<$<CONFIG:Debug,RelWithDebInfo>:-g1>
    $<$<CONFIG:Release,RelWithDebInfo>:-O0>)

# The sanitizers apply to every target but the game's own files (see generated/default).
set(TAVO_SANITIZER_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
if(TAVO_SANITIZE)
  add_compile_options(${TAVO_SANITIZER_OPTIONS})
  add_link_options(-fsanitize=address,undefined)
endif()
if(TAVO_TSAN)
  if(TAVO_SANITIZE)
    message(FATAL_ERROR "TAVO_TSAN and TAVO_SANITIZE cannot be combined: configure one folder each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  # GCC notes every fence it cannot model (ThreadSanitizer sees the fences' orderings only through
  # the atomics around them), and its bounds warning misfires on instrumented string code: neither
  # is a fault of the code, so neither stops this build.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan> -Wno-error=array-bounds)
  add_link_options(-fsanitize=thread)
endif()
