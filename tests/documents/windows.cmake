# The Windows build's document tests, under Wine (cmake/wine_tests.cmake):
# the portable path rules, and the document services on the Win32 file
# system and their crash consistency on their own.

# The path rules of both flavours.
add_executable(windows_path_rules_test ${CMAKE_CURRENT_LIST_DIR}/path_rules_test.cc)
target_link_libraries(windows_path_rules_test PRIVATE quillmere_documents GTest::gtest_main)
quillmere_wine_test(windows.path_rules windows_path_rules_test)

add_executable(windows_documents_test ${CMAKE_CURRENT_LIST_DIR}/windows_documents_test.cc)
target_link_libraries(windows_documents_test PRIVATE quillmere_documents quillmere_test_support GTest::gtest_main)
quillmere_wine_test(windows.documents windows_documents_test)

# The crash test starts the saving child from its own folder.
add_executable(windows_save_child ${CMAKE_CURRENT_LIST_DIR}/save_child.cc)
target_link_libraries(windows_save_child PRIVATE quillmere_documents quillmere_test_support)
add_executable(windows_crash_test ${CMAKE_CURRENT_LIST_DIR}/windows_crash_test.cc)
target_link_libraries(windows_crash_test PRIVATE quillmere_documents quillmere_test_support GTest::gtest_main)
add_dependencies(windows_crash_test windows_save_child)
quillmere_wine_test(windows.crash_consistency windows_crash_test)
