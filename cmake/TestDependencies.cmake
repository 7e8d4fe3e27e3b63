# GoogleTest and Google Benchmark are optional: the program and the library
# build with CMake and a compiler alone. GoogleTest comes from an installed
# package or else from the sources Debian's googletest package puts under
# /usr/src/googletest. Sets QUILL_HAVE_GTEST and QUILL_HAVE_BENCHMARK.

set(QUILL_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH
  "GoogleTest sources, used when no installed GoogleTest is found")

find_package(GTest QUIET)
if(GTest_FOUND)
  set(QUILL_HAVE_GTEST ON)
elseif(EXISTS "${QUILL_GOOGLETEST_SOURCE}/CMakeLists.txt")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory("${QUILL_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  # Foreign code: built without this project's warning options, and its
  # headers included as system headers so they raise no warnings here.
  foreach(target gtest gtest_main)
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
    get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    set_property(TARGET ${target} PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}")
  endforeach()
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(QUILL_HAVE_GTEST ON)
else()
  set(QUILL_HAVE_GTEST OFF)
  message(STATUS "GoogleTest not found: the tests are left out (install libgtest-dev or googletest)")
endif()

set(QUILL_HAVE_BENCHMARK OFF)
if(QUILL_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    set(QUILL_HAVE_BENCHMARK ON)
  else()
    message(STATUS "Google Benchmark not found: the benchmarks are left out (install libbenchmark-dev)")
  endif()
endif()
