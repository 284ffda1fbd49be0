# Links run in a pool of their own, sized by memory. Every program that holds the game takes about
# 1 GB to link; with one link per core, the end of a build (dozens of such programs linked at
# once, beside the last compiles) ran a machine with less memory per core out of memory.
# The pool leaves about 700 MB per core for compiles and gives each link 1.2 GB of the rest.
# TAVO_LINK_JOBS set on the command line wins.
if(NOT DEFINED TAVO_LINK_JOBS)
  cmake_host_system_information(RESULT _tavo_memory_mb QUERY AVAILABLE_PHYSICAL_MEMORY)
  # A container's memory limit is often below what the host reports.
  foreach(_tavo_limit_file /sys/fs/cgroup/memory.max /sys/fs/cgroup/memory/memory.limit_in_bytes)
    if(EXISTS ${_tavo_limit_file})
      file(READ ${_tavo_limit_file} _tavo_limit)
      string(STRIP "${_tavo_limit}" _tavo_limit)
      # Limits beyond 1 TB mean none (cgroup v1 writes a huge number for "no limit").
      if(_tavo_limit MATCHES "^[0-9]+$" AND NOT _tavo_limit MATCHES "^[0-9]{13,}$")
        math(EXPR _tavo_limit_mb "${_tavo_limit} / 1048576")
        if(_tavo_limit_mb LESS _tavo_memory_mb)
          set(_tavo_memory_mb ${_tavo_limit_mb})
        endif()
      endif()
    endif()
  endforeach()
  cmake_host_system_information(RESULT _tavo_cores QUERY NUMBER_OF_LOGICAL_CORES)
  math(EXPR TAVO_LINK_JOBS "(${_tavo_memory_mb} - ${_tavo_cores} * 700) / 1200")
  if(TAVO_LINK_JOBS LESS 1)
    set(TAVO_LINK_JOBS 1)
  elseif(TAVO_LINK_JOBS GREATER _tavo_cores)
    set(TAVO_LINK_JOBS ${_tavo_cores})
  endif()
endif()
message(STATUS "Parallel links: ${TAVO_LINK_JOBS}")
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tavo_link=${TAVO_LINK_JOBS})
set(CMAKE_JOB_POOL_LINK tavo_link)
