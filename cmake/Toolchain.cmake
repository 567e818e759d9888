# Language level, warnings, the three build types, the compiler cache and the linker.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1 -D_GLIBCXX_ASSERTIONS")
set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g1 -D_GLIBCXX_ASSERTIONS -fno-omit-frame-pointer \
-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all")

# Fused multiply-adds would make pictures and sound differ from one machine to the next.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off)
# Designated initialisers leave out fields on purpose.
add_compile_options(-Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 raises these inside its own std::string, std::vector and std::optional.
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-stringop-overread)
  # And this one at -O2, for strings joined with `+`.
  add_compile_options($<$<CONFIG:Release>:-Wno-array-bounds>)
  # Copies into fixed-size record fields cut long texts on purpose.
  add_compile_options(-Wno-stringop-truncation)
endif()
include_directories(${PROJECT_SOURCE_DIR})

# Under the sanitizers a program that holds every component comes to some 400 MB, and there are fifty of them. There
# the components are shared libraries, which every program loads whole, so that code registering itself in a static
# initialiser is kept as it is in the object libraries of the other build types.
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(SHARED_COMPONENTS ON)
  # Every object, so that the programs' precompiled headers match the libraries' and the static PyCXX fits in.
  add_compile_options(-fPIC)
  add_link_options(-Wl,--no-as-needed)
endif()

find_program(CCACHE ccache)
if(CCACHE)
  # Relative paths let every checkout share one cache; the sloppiness lets it cope with precompiled headers.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

if(FUZZ)
  # clang instruments every object for the fuzzer, and only the targets of tests/fuzz/ link its driver. What clang
  # cannot compile (the rasteriser's vector extensions, a few views of the standard library) tests/fuzz/support/compile
  # hands to g++, uninstrumented.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/tests/fuzz/support/compile ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

find_program(MOLD mold)
if(MOLD)
  add_link_options(-fuse-ld=mold)
endif()
