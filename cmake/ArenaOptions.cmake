# Warnings and sanitizers for the project's own targets; third-party headers come in as SYSTEM.
add_library(arena_options INTERFACE)
target_compile_options(arena_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# GCC 12 at -O3 reports string concatenation as an overlapping copy (a known false positive).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(arena_options INTERFACE -Wno-restrict)
endif()
if(ARENA_WERROR)
  target_compile_options(arena_options INTERFACE -Werror)
endif()
target_include_directories(arena_options INTERFACE ${PROJECT_SOURCE_DIR})
# The fuzz preset instruments every library for coverage and the sanitizers, so that the
# targets that drive whole state machines (or a whole game) see into them.
if(ARENA_FUZZ)
  target_compile_options(arena_options INTERFACE -fsanitize=address,undefined,fuzzer-no-link
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(arena_options INTERFACE -fsanitize=address,undefined)
endif()

if(ARENA_SANITIZE)
  target_compile_options(arena_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(arena_options INTERFACE -fsanitize=address,undefined)
endif()

# arena_library(NAME SOURCES... [LIBS ...]) : a static library of the project.
function(arena_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC arena_options ${A_LIBS})
endfunction()

# arena_test(NAME SOURCES... [LIBS ...]) : a GoogleTest binary registered with CTest.
function(arena_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE arena_options ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen;ARENA_TEST=1")
endfunction()

# arena_bench(NAME SOURCES... [LIBS ...]) : a Google Benchmark binary (not run by CTest).
function(arena_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE arena_options ${A_LIBS} benchmark::benchmark arena_bench_support)
endfunction()
