# The Windows build's tests run under Wine (cmake/mingw-w64.cmake). Each area
# of tests/ keeps its Windows tests in windows.cmake, beside its other tests;
# this file sets up what they share and includes them.

# Every test runs in one private Wine prefix, created by the first test.
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_run ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh)
add_test(NAME windows.wine_prefix COMMAND ${wine_run} cmd.exe /c exit 0)
set_tests_properties(windows.wine_prefix PROPERTIES
  FIXTURES_SETUP wine_prefix
  ENVIRONMENT "QUILLMERE_WINEPREFIX=${wine_prefix}"
  TIMEOUT 600)

# quillmere_wine_test(<name> <target> [ARG...]): one CTest test for a whole
# program, since every Wine start costs about a second.
function(quillmere_wine_test name target)
  add_test(NAME ${name} COMMAND ${target} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUILLMERE_WINEPREFIX=${wine_prefix}"
    FIXTURES_REQUIRED wine_prefix
    TIMEOUT 900)
endfunction()

set(tests ${CMAKE_SOURCE_DIR}/tests)
file(GLOB quillmere_windows_tests
  ${CMAKE_SOURCE_DIR}/tests/*/windows.cmake
  ${CMAKE_SOURCE_DIR}/tests/platform/*/windows.cmake
  ${CMAKE_SOURCE_DIR}/bench/platform/*/windows.cmake)
foreach(fragment IN LISTS quillmere_windows_tests)
  include(${fragment})
endforeach()
