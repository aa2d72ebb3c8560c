# The Windows build's encoding tests, under Wine (cmake/wine_tests.cmake).
add_executable(windows_encoding_tests
  ${CMAKE_CURRENT_LIST_DIR}/decode_document_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/utf8_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/whatwg_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/detector_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/uchardet_mapping_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/word_shape_test.cc)
target_link_libraries(windows_encoding_tests PRIVATE quillmere_encoding GTest::gtest_main)
# uchardet's own guesses are not part of this build.
quillmere_wine_test(windows.encoding windows_encoding_tests
  --gtest_filter=-UchardetMappingTest.GuessesTheObviousCases)
