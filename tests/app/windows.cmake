# The Windows build's tests of the command handler and access control, under
# Wine (cmake/wine_tests.cmake).
add_executable(windows_commands_tests
  ${CMAKE_CURRENT_LIST_DIR}/access_control_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/command_handler_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/json_text_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/shell_services_test.cc)
target_link_libraries(windows_commands_tests PRIVATE quillmere_shell_rules quillmere_encoding quillmere_test_support
  GTest::gtest_main)
quillmere_wine_test(windows.commands windows_commands_tests)
