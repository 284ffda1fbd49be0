# Repeated builds go through ccache when it is installed, with the settings that let it cache what
# this build does:
# - the game's files (and the tests) are compiled with a precompiled header (-include of CMake's
#   cmake_pch.hxx): ccache caches them only when it may ignore the header's defines, __TIME__ and
#   the fresh time stamps of the header it was just built (sloppiness);
# - paths below the source folder are hashed relative to it, and the working directory not at
#   all, so every build folder of every clone shares one cache (the debug information of a cached
#   object then names the folder it was first built in).
# CCACHE_BASEDIR or CCACHE_NOHASHDIR already set in the environment at configure time is kept.
find_program(CCACHE_PROGRAM ccache)
find_program(TAVO_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND TAVO_ENV_PROGRAM)
  set(TAVO_CCACHE_SETTINGS
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
  if(NOT DEFINED ENV{CCACHE_BASEDIR})
    get_filename_component(TAVO_CCACHE_BASEDIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    list(APPEND TAVO_CCACHE_SETTINGS "CCACHE_BASEDIR=${TAVO_CCACHE_BASEDIR}")
  endif()
  if(NOT DEFINED ENV{CCACHE_NOHASHDIR})
    list(APPEND TAVO_CCACHE_SETTINGS "CCACHE_NOHASHDIR=true")
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${TAVO_ENV_PROGRAM} ${TAVO_CCACHE_SETTINGS} ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TAVO_ENV_PROGRAM} ${TAVO_CCACHE_SETTINGS} ${CCACHE_PROGRAM})
endif()
