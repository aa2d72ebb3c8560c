# The Windows build's tests, run under Wine (cmake/mingw-w64.cmake): the
# portable tests of the other areas, and the Win32 file system, crash
# consistency and executable identity on their own.
if(NOT WIN32)
  return()
endif()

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

add_executable(windows_encoding_tests
  ${tests}/encoding/decode_document_test.cc
  ${tests}/encoding/utf8_test.cc
  ${tests}/encoding/whatwg_test.cc
  ${tests}/encoding/detector_test.cc
  ${tests}/encoding/uchardet_mapping_test.cc
  ${tests}/encoding/word_shape_test.cc)
target_link_libraries(windows_encoding_tests PRIVATE quillmere_encoding GTest::gtest_main)
# uchardet's own guesses are not part of this build.
quillmere_wine_test(windows.encoding windows_encoding_tests
  --gtest_filter=-UchardetMappingTest.GuessesTheObviousCases)

add_executable(windows_commands_tests
  ${tests}/app/access_control_test.cc
  ${tests}/app/command_handler_test.cc
  ${tests}/app/json_text_test.cc)
target_link_libraries(windows_commands_tests PRIVATE quillmere_commands quillmere_encoding
  GTest::gtest_main)
quillmere_wine_test(windows.commands windows_commands_tests)

# The path rules of both flavours; the POSIX system messages are not this
# host's.
add_executable(windows_path_rules_test ${tests}/documents/documents_path_rules_test.cc)
target_link_libraries(windows_path_rules_test PRIVATE quillmere_documents GTest::gtest_main)
quillmere_wine_test(windows.path_rules windows_path_rules_test
  --gtest_filter=-IoFailureText.IsTheSystemMessageAndTheCode)

add_executable(windows_documents_test windows_documents_test.cc)
target_link_libraries(windows_documents_test PRIVATE quillmere_documents GTest::gtest_main)
target_include_directories(windows_documents_test PRIVATE ${tests}/documents)
quillmere_wine_test(windows.documents windows_documents_test)

# The crash test starts the saving child from its own folder.
add_executable(windows_save_child ${tests}/documents/save_child.cc)
target_link_libraries(windows_save_child PRIVATE quillmere_documents)
add_executable(windows_crash_test windows_crash_test.cc)
target_link_libraries(windows_crash_test PRIVATE quillmere_documents GTest::gtest_main)
add_dependencies(windows_crash_test windows_save_child)
quillmere_wine_test(windows.crash_consistency windows_crash_test)

# The decode tool runs and carries the product's identity.
quillmere_wine_test(windows.decode_tool quillmere-decode ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
set_tests_properties(windows.decode_tool PROPERTIES
  PASS_REGULAR_EXPRESSION "\"encoding\":\"UTF-8\",\"text\":\"# The Windows build")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME windows.identity_resources
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/read_identity.py
    $<TARGET_FILE:quillmere-decode> ${CMAKE_SOURCE_DIR}/icons/icon.ico)

# The program itself, where the WebView2 SDK was restored.
if(NOT QUILLMERE_WEBVIEW2_FOUND)
  return()
endif()

# The glue between the web view's events and the shared rules, through
# stand-ins of the SDK's interfaces; and start-up without a runtime.
add_executable(windows_webview2_test webview2_glue_test.cc webview2_runtime_test.cc)
target_link_libraries(windows_webview2_test PRIVATE quillmere_webview2 quillmere_encoding
  GTest::gtest_main)
target_include_directories(windows_webview2_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The loader is looked for beside the program only.
add_custom_command(TARGET windows_webview2_test POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUILLMERE_WEBVIEW2_LOADER}
    $<TARGET_FILE_DIR:windows_webview2_test>/WebView2Loader.dll
  VERBATIM)
quillmere_wine_test(windows.webview2_glue windows_webview2_test)

# Tests that show a window run on a private X display of their own.
find_program(XVFB_RUN xvfb-run REQUIRED)
add_executable(windows_window_test webview2_window_test.cc)
target_link_libraries(windows_window_test PRIVATE quillmere_webview2 quillmere_identity
  GTest::gtest_main)
add_test(NAME windows.main_window
  COMMAND ${XVFB_RUN} -a env QUILLMERE_WINE_KEEP_DISPLAY=1
    ${wine_run} $<TARGET_FILE:windows_window_test>)
set_tests_properties(windows.main_window PROPERTIES
  ENVIRONMENT "QUILLMERE_WINEPREFIX=${wine_prefix}"
  FIXTURES_REQUIRED wine_prefix
  TIMEOUT 600)

add_test(NAME windows.program_starts
  COMMAND ${XVFB_RUN} -a ${CMAKE_CURRENT_SOURCE_DIR}/start_program.sh $<TARGET_FILE:quillmere>)
set_tests_properties(windows.program_starts PROPERTIES
  ENVIRONMENT "QUILLMERE_WINEPREFIX=${wine_prefix}"
  FIXTURES_REQUIRED wine_prefix
  TIMEOUT 600)

# A GUI program carrying the product's identity.
add_test(NAME windows.program_is_gui
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/pe_subsystem.py
    $<TARGET_FILE:quillmere> gui)
add_test(NAME windows.program_identity
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/read_identity.py
    $<TARGET_FILE:quillmere> ${CMAKE_SOURCE_DIR}/icons/icon.ico)

# The zip a person on Windows downloads.
add_test(NAME windows.package
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target package)
set_tests_properties(windows.package PROPERTIES FIXTURES_SETUP windows_package)
add_test(NAME windows.package_contents
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/package_contents.py
    ${CMAKE_BINARY_DIR}/quillmere-${PROJECT_VERSION}-win64.zip)
set_tests_properties(windows.package_contents PROPERTIES FIXTURES_REQUIRED windows_package)

# Figures, not a test: the glue's cost for the bridge's largest calls.
#   scripts/wine-run.sh build-windows/tests/windows/windows_bridge_bench.exe
add_executable(windows_bridge_bench webview2_bridge_bench.cc)
target_link_libraries(windows_bridge_bench PRIVATE quillmere_webview2 quillmere_encoding)
target_include_directories(windows_bridge_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
