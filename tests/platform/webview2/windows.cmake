# The WebView2 backend's tests, in the Windows build where the WebView2 SDK
# was restored, under Wine (cmake/wine_tests.cmake).
if(NOT QUILLMERE_WEBVIEW2_FOUND)
  return()
endif()

# The glue between the web view's events and the shared rules, through
# stand-ins of the SDK's interfaces; and start-up without a runtime.
add_executable(windows_webview2_test ${CMAKE_CURRENT_LIST_DIR}/web_view_glue_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/webview2_runtime_test.cc)
target_link_libraries(windows_webview2_test PRIVATE quillmere_webview2 quillmere_encoding quillmere_test_support
  GTest::gtest_main)
target_include_directories(windows_webview2_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${tests}/documents)
# The loader is looked for beside the program only.
add_custom_command(TARGET windows_webview2_test POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUILLMERE_WEBVIEW2_LOADER}
    $<TARGET_FILE_DIR:windows_webview2_test>/WebView2Loader.dll
  VERBATIM)
quillmere_wine_test(windows.webview2_glue windows_webview2_test)

# Tests that show a window run on a private X display of their own.
find_program(XVFB_RUN xvfb-run REQUIRED)
add_executable(windows_window_test ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cc)
target_link_libraries(windows_window_test PRIVATE quillmere_webview2 quillmere_identity
  GTest::gtest_main)
add_test(NAME windows.main_window
  COMMAND ${XVFB_RUN} -a env QUILLMERE_WINE_KEEP_DISPLAY=1
    ${wine_run} $<TARGET_FILE:windows_window_test>)
set_tests_properties(windows.main_window PROPERTIES
  ENVIRONMENT "QUILLMERE_WINEPREFIX=${wine_prefix}"
  FIXTURES_REQUIRED wine_prefix
  TIMEOUT 600)

