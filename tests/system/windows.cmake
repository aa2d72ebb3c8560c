# The Windows build's tests of the host seams' portable parts, under Wine
# (cmake/wine_tests.cmake); the POSIX system messages are not this host's.
add_executable(windows_system_tests ${CMAKE_CURRENT_LIST_DIR}/io_failure_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/path_text_test.cc ${CMAKE_CURRENT_LIST_DIR}/save_name_test.cc)
target_link_libraries(windows_system_tests PRIVATE quillmere_system quillmere_encoding
  GTest::gtest_main)
quillmere_wine_test(windows.system windows_system_tests
  --gtest_filter=-IoFailureText.IsTheSystemMessageAndTheCode)
