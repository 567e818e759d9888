# A folder is a component: its sources are found by globbing, and its main.cpp, if it has one, is a program.

# Sets `variable` to the sources below `directory`, less any main.cpp.
function(collect_sources variable directory)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${directory}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# add_component(NAME DIRECTORY folder [OPTIMISED] [LINKS libraries...] [PRIVATE_LINKS libraries...])
#
# An object library, because code that registers itself in a static initialiser would be dropped from an archive, or a
# shared library where SHARED_COMPONENTS is set. OPTIMISED is for code that is too slow to work with in the
# unoptimised build types. LINKS reach whatever uses the component; PRIVATE_LINKS are libraries whose headers only the
# component's own sources include.
function(add_component name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG OPTIMISED DIRECTORY "LINKS;PRIVATE_LINKS")
  collect_sources(sources ${PROJECT_SOURCE_DIR}/${ARG_DIRECTORY})
  if(SHARED_COMPONENTS)
    add_library(${name} SHARED ${sources} ${PROJECT_SOURCE_DIR}/cmake/Empty.cpp)
  else()
    add_library(${name} OBJECT ${sources} ${PROJECT_SOURCE_DIR}/cmake/Empty.cpp)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_precompile_headers(${name} PRIVATE ${STANDARD_HEADERS})
  if(ARG_OPTIMISED)
    target_compile_options(${name} PRIVATE -O2)
  endif()
endfunction()

# add_program(NAME DIRECTORY folder LINKS components...)
function(add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" DIRECTORY LINKS)
  file(GLOB main CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${ARG_DIRECTORY}/main.cpp)
  if(main)
    add_executable(${name} ${main})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  endif()
endfunction()

set(STANDARD_HEADERS
  <algorithm> <array> <bit> <cmath> <cstdint> <cstring> <deque> <filesystem> <functional> <list> <map> <memory>
  <optional> <ostream> <set> <span> <sstream> <string> <string_view> <unordered_map> <utility> <variant> <vector>)
