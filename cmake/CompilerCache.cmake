# Repeated builds go through ccache when it is installed, with the settings that let it cache what
# this build does:
# - the game's files (and the tests) are compiled with a precompiled header (-include of CMake's
#   cmake_pch.hxx): ccache caches them only when it may ignore the header's defines, __TIME__ and
#   the fresh time stamps of the header it was just built (sloppiness);
# - paths below the source folder are hashed relative to it, and the working directory not at
#   all, so every build folder of a clone shares its entries (the debug information of a cached
#   object then names the folder it was first built in); clones keep theirs apart (below).
# - depend mode: a result is found by the compile command, the source and the content of every
#   header the compiler's dependency file lists, never by the preprocessed text. The preprocessed
#   text of a precompiled header holds no #define, so a header whose only change was a macro
#   (a registration macro's body) matched the old header's text and gave the old precompiled
#   header back, every file then compiling against stale macros.
# CCACHE_BASEDIR or CCACHE_NOHASHDIR already set in the environment at configure time is kept.
find_program(CCACHE_PROGRAM ccache)
find_program(TAVO_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND TAVO_ENV_PROGRAM)
  set(TAVO_CCACHE_SETTINGS
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_DEPEND=true")
  if(NOT DEFINED ENV{CCACHE_BASEDIR})
    get_filename_component(TAVO_CCACHE_BASEDIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    list(APPEND TAVO_CCACHE_SETTINGS "CCACHE_BASEDIR=${TAVO_CCACHE_BASEDIR}")
  endif()
  if(NOT DEFINED ENV{CCACHE_NOHASHDIR})
    list(APPEND TAVO_CCACHE_SETTINGS "CCACHE_NOHASHDIR=true")
  endif()
  # A precompiled header records the absolute paths of the headers it read. A file compiled in
  # one clone against a header precompiled in another (a cache hit across clones) would read this
  # clone's copies of those headers again and see every definition twice. The clone's folder,
  # hashed into every compile command, keeps cache entries apart per clone; the build folders of
  # one clone still share them.
  # Several worktrees of one repository built with CMAKE_DISABLE_PRECOMPILE_HEADERS may give one
  # id (-DTAVO_SOURCE_TREE_ID=...) and so share their entries: without a precompiled header no
  # path of one tree is read in another.
  if(NOT TAVO_SOURCE_TREE_ID)
    get_filename_component(TAVO_SOURCE_TREE "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    string(MD5 TAVO_SOURCE_TREE_HASH "${TAVO_SOURCE_TREE}")
    string(SUBSTRING "${TAVO_SOURCE_TREE_HASH}" 0 12 TAVO_SOURCE_TREE_HASH)
    set(TAVO_SOURCE_TREE_ID 0x${TAVO_SOURCE_TREE_HASH})
  elseif(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    message(FATAL_ERROR "TAVO_SOURCE_TREE_ID is shared only by builds without precompiled headers")
  endif()
  add_compile_definitions(TAVO_SOURCE_TREE_ID=${TAVO_SOURCE_TREE_ID})
  set(CMAKE_C_COMPILER_LAUNCHER ${TAVO_ENV_PROGRAM} ${TAVO_CCACHE_SETTINGS} ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TAVO_ENV_PROGRAM} ${TAVO_CCACHE_SETTINGS} ${CCACHE_PROGRAM})
endif()
