# The Windows build: the core, the encodings, the document services on the
# Win32 file system, the command handler with access control,
# quillmere-decode.exe carrying the product's identity as resources, and,
# where the WebView2 SDK could be restored (cmake/webview2.cmake),
# quillmere.exe with its window, its page and its zip package
# (docs/windows.md).
#
# Included from the top CMakeLists.txt when the target system is Windows.

enable_language(RC)

# uchardet has no Windows build among our packages: the detector goes by its
# own language scoring there.
set(QUILLMERE_UCHARDET OFF CACHE BOOL "Let uchardet give the encoding detector a first opinion" FORCE)

# nlohmann-json is header-only; its headers are usable by any compiler, but
# the rest of /usr/include is not, so the cross build sees that folder alone.
set(quillmere_json_include ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${quillmere_json_include})
file(CREATE_LINK /usr/include/nlohmann ${quillmere_json_include}/nlohmann SYMBOLIC)
add_library(quillmere_json INTERFACE)
target_include_directories(quillmere_json SYSTEM INTERFACE ${quillmere_json_include})
add_library(nlohmann_json::nlohmann_json ALIAS quillmere_json)

add_subdirectory(src/core)
add_subdirectory(src/encoding)
add_subdirectory(src/system)
add_subdirectory(src/documents)

# The command handler and access control, without the bridge and the shell.
include(${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake)
set(quillmere_app_generated ${CMAKE_BINARY_DIR}/src/app/generated)
quillmere_embed_texts(${quillmere_app_generated}/configuration_text.cc quillmere::app::embedded
  app_json ${CMAKE_SOURCE_DIR}/config/app.json
  permissions_json ${CMAKE_SOURCE_DIR}/config/permissions.json
  capability_json ${CMAKE_SOURCE_DIR}/config/capability-main.json)
add_library(quillmere_commands STATIC
  ${CMAKE_SOURCE_DIR}/src/app/access_control.cc
  ${CMAKE_SOURCE_DIR}/src/app/command_handler.cc
  ${CMAKE_SOURCE_DIR}/src/app/configuration.cc
  ${CMAKE_SOURCE_DIR}/src/app/json_text.cc
  ${CMAKE_SOURCE_DIR}/src/app/launch_document.cc
  ${quillmere_app_generated}/configuration_text.cc)
target_link_libraries(quillmere_commands
  PUBLIC quillmere_core quillmere_documents nlohmann_json::nlohmann_json
  PRIVATE quillmere_encoding)

# The shell's toolkit-free rules: the page's files, the navigation and
# context-menu policies, the start-up context, and what both desktop shells
# share (start-up, the dialog service, the dialogs' words).
set(quillmere_app_source ${CMAKE_SOURCE_DIR}/src/app)
add_library(quillmere_shell_rules STATIC
  ${quillmere_app_source}/asset_set.cc
  ${quillmere_app_source}/asset_stored.cc
  ${quillmere_app_source}/command_line.cc
  ${quillmere_app_source}/context_menu_policy.cc
  ${quillmere_app_source}/desktop_shell.cc
  ${quillmere_app_source}/dialog_wording.cc
  ${quillmere_app_source}/navigation_policy.cc
  ${quillmere_app_source}/scheme_response.cc
  ${quillmere_app_source}/shell_services.cc
  ${quillmere_app_source}/startup_context.cc
  ${quillmere_app_source}/window_icon.cc)
target_link_libraries(quillmere_shell_rules PUBLIC quillmere_commands PRIVATE quillmere_encoding)
# What the layers above know as the application.
add_library(quillmere_app INTERFACE)
target_link_libraries(quillmere_app INTERFACE quillmere_shell_rules)

# The bridge's protocol and page scripts.
add_subdirectory(src/bridge)

include(${CMAKE_SOURCE_DIR}/cmake/webview2.cmake)
if(QUILLMERE_WEBVIEW2_FOUND)
  add_subdirectory(src/platform/webview2)
  include(${CMAKE_SOURCE_DIR}/cmake/windows_program.cmake)
endif()
# The program's entry and start-up, and the product's identity: version
# resource, manifest and icon.
add_subdirectory(src/main)

add_subdirectory(tools)
target_link_libraries(quillmere-decode PRIVATE quillmere_identity)

if(QUILLMERE_BUILD_TESTS)
  enable_testing()
  # GoogleTest from Debian's sources, built with the cross compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/support)
  include(${CMAKE_SOURCE_DIR}/cmake/wine_tests.cmake)
endif()
