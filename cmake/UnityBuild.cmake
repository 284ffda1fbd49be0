# Unity builds: groups of up to TAVO_UNITY_GROUP_SIZE neighbouring files compiled as one, which
# pays the fixed cost of a compile (the precompiled header's pending template instances, about
# 0.5 s a game file and 1 s a test file) once per group. cmake/unity_groups.py chooses the groups
# at configure time: files whose file-local names could meet stay apart (docs/building-fast.md).
option(TAVO_UNITY_BUILD "Compile groups of neighbouring source files as one" ON)
set(TAVO_UNITY_GROUP_SIZE 8 CACHE STRING "Most source files a unity group holds")

if(TAVO_UNITY_BUILD)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "Unity build off: no Python 3 interpreter")
    set(TAVO_UNITY_BUILD OFF)
  endif()
endif()

# A change of the grouping script groups again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unity_groups.py)

# tavo_unity_build(target ROOT folder [DEPTH n] [PRECOMPILED header]): groups the target's sources
# below `folder`, each group within one folder `n` levels below it (default 1); `header` is the
# target's precompiled header. Sources elsewhere compile alone.
function(tavo_unity_build target)
  if(NOT TAVO_UNITY_BUILD)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT;DEPTH;PRECOMPILED" "")
  if(NOT arg_DEPTH)
    set(arg_DEPTH 1)
  endif()
  get_filename_component(root "${arg_ROOT}" ABSOLUTE)
  get_target_property(sources ${target} SOURCES)
  set(listed "")
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE)
    string(FIND "${path}" "${root}/" position)
    if(position EQUAL 0)
      string(APPEND listed "${path}\n")
    endif()
  endforeach()
  set(options "")
  foreach(folder generated/default include runtime/include share src tests)
    list(APPEND options --include-dir ${PROJECT_SOURCE_DIR}/${folder})
  endforeach()
  if(arg_PRECOMPILED)
    get_filename_component(header "${arg_PRECOMPILED}" ABSOLUTE)
    list(APPEND options --precompiled ${header})
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity-sources.txt)
  file(WRITE ${list_file} "${listed}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py ${list_file}
            --prefix ${target} --size ${TAVO_UNITY_GROUP_SIZE} --root ${root} --depth ${arg_DEPTH}
            ${options}
    OUTPUT_VARIABLE groups RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed for ${target}: ${errors}")
  endif()
  # A unity source includes its group's files in the target's order of sources: the grouped files
  # go first, in the order the script gives (a file whose using-directive would reach the files
  # after it comes last in its group), then the others as they were.
  string(REPLACE "\n" ";" lines "${groups}")
  set(ordered "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^\t]+)\t(.+)$")
      set_source_files_properties("${CMAKE_MATCH_2}" PROPERTIES UNITY_GROUP "${CMAKE_MATCH_1}")
      list(APPEND ordered "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE)
    if(NOT path IN_LIST ordered)
      list(APPEND ordered "${source}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${ordered})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
