# The libraries and tools of scripts/packages.txt.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavcodec libavutil)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
find_program(XORRISO xorriso REQUIRED)
find_path(FONT_DIR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED)

# The system's Python, whatever comes first on PATH: PyCXX is packaged for that one.
set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python that vorn embeds")
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter Development.Embed)

# PyCXX comes as source. Its Objects.hxx spells constructors and destructors `Name<T>(`, which C++20 forbids, so a
# corrected copy stands in front of it.
find_path(PYCXX_SOURCE_DIR cxxsupport.cxx PATHS /usr/src/CXX REQUIRED)
find_file(PYCXX_OBJECTS_HEADER CXX/Python3/Objects.hxx REQUIRED)
file(READ ${PYCXX_OBJECTS_HEADER} header)
string(REGEX REPLACE "(\n +(explicit |virtual ~)?(SeqBase|MapBase|mapref))<T>\\(" "\\1(" header "${header}")
file(CONFIGURE OUTPUT pycxx/CXX/Python3/Objects.hxx CONTENT "@header@" @ONLY)

set(pycxx_sources cxxsupport.cxx cxx_extensions.cxx cxx_exceptions.cxx IndirectPythonInterface.cxx cxxextensions.c)
list(TRANSFORM pycxx_sources PREPEND ${PYCXX_SOURCE_DIR}/)
add_library(pycxx STATIC ${pycxx_sources})
target_compile_options(pycxx PRIVATE -w)
target_include_directories(pycxx SYSTEM BEFORE PUBLIC ${PROJECT_BINARY_DIR}/pycxx)
target_link_libraries(pycxx PUBLIC Python3::Python)
target_compile_definitions(pycxx PUBLIC PYTHON_LIBRARY_DIR="${Python3_STDLIB}")
