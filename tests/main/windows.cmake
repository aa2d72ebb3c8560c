# The Windows build's tests of its programs, under Wine (cmake/wine_tests.cmake):
# the decode tool and quillmere.exe run and carry the product's identity, and
# the zip a person on Windows downloads.

# The decode tool runs and carries the product's identity.
quillmere_wine_test(windows.decode_tool quillmere-decode ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(windows.decode_tool PROPERTIES
  PASS_REGULAR_EXPRESSION "\"encoding\":\"UTF-8\",\"text\":\"# The Windows build")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME windows.identity_resources
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/read_identity.py
    $<TARGET_FILE:quillmere-decode> ${CMAKE_SOURCE_DIR}/icons/icon.ico)

# The program itself, where the WebView2 SDK was restored.
if(NOT QUILLMERE_WEBVIEW2_FOUND)
  return()
endif()

find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME windows.program_starts
  COMMAND ${XVFB_RUN} -a ${CMAKE_CURRENT_LIST_DIR}/start_program.sh $<TARGET_FILE:quillmere>)
set_tests_properties(windows.program_starts PROPERTIES
  ENVIRONMENT "QUILLMERE_WINEPREFIX=${wine_prefix}"
  FIXTURES_REQUIRED wine_prefix
  TIMEOUT 600)

# A GUI program carrying the product's identity.
add_test(NAME windows.program_is_gui
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/pe_subsystem.py
    $<TARGET_FILE:quillmere> gui)
add_test(NAME windows.program_identity
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/read_identity.py
    $<TARGET_FILE:quillmere> ${CMAKE_SOURCE_DIR}/icons/icon.ico)

# The zip a person on Windows downloads.
add_test(NAME windows.package
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target package)
set_tests_properties(windows.package PROPERTIES FIXTURES_SETUP windows_package)
add_test(NAME windows.package_contents
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/package_contents.py
    ${CMAKE_BINARY_DIR}/quillmere-${PROJECT_VERSION}-win64.zip)
set_tests_properties(windows.package_contents PROPERTIES FIXTURES_REQUIRED windows_package)
