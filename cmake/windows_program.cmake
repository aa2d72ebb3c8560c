# quillmere.exe: the page built by Vite and embedded as it is (Debian has no
# Brotli for mingw-w64: app/asset_stored.cc), the WebView2 shell, the
# product's identity, and WebView2Loader.dll beside it. The `package`
# target zips them with a read-me on the runtime.
include(${CMAKE_SOURCE_DIR}/cmake/identity.cmake)
set(QUILLMERE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
find_program(NPM npm REQUIRED)
file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/src/*
  ${CMAKE_SOURCE_DIR}/web/index.html
  ${CMAKE_SOURCE_DIR}/web/vite.config.js
  ${CMAKE_SOURCE_DIR}/web/package-lock.json)
list(FILTER page_sources EXCLUDE REGEX "\\.test\\.js$")
set(page_stamp ${CMAKE_BINARY_DIR}/page.stamp)
add_custom_command(
  OUTPUT ${page_stamp}
  COMMAND ${NPM} run --silent build -- --outDir ${QUILLMERE_DIST_DIR} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${page_stamp}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web
  DEPENDS ${page_sources}
  COMMENT "Building the page with Vite"
  VERBATIM)

# The embedding tool runs on the build machine, so the build machine's
# compiler makes it.
find_program(QUILLMERE_HOST_CXX NAMES g++ c++ REQUIRED)
set(embed_tool ${CMAKE_BINARY_DIR}/host/quillmere-embed-assets)
add_custom_command(
  OUTPUT ${embed_tool}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${QUILLMERE_HOST_CXX} -std=c++20 -O2 -o ${embed_tool}
    ${CMAKE_SOURCE_DIR}/src/app/embed_assets/embed_assets.cc -lbrotlienc
  DEPENDS ${CMAKE_SOURCE_DIR}/src/app/embed_assets/embed_assets.cc
  COMMENT "Building the page embedding tool for the build machine"
  VERBATIM)
set(page_assets_cc ${CMAKE_BINARY_DIR}/generated/embedded_page_assets.cc)
add_custom_command(
  OUTPUT ${page_assets_cc}
  COMMAND ${embed_tool} ${QUILLMERE_DIST_DIR} ${page_assets_cc} embedded_page_assets --stored
  DEPENDS ${embed_tool} ${page_stamp}
  COMMENT "Embedding the page"
  VERBATIM)
add_library(quillmere_page_assets STATIC ${page_assets_cc})
target_link_libraries(quillmere_page_assets PUBLIC quillmere_shell_rules)

# The program itself is defined with its entry point (src/main).

# quillmere-<version>-win64.zip: the program, the loader and the read-me.
set(package_name quillmere-${QUILLMERE_VERSION}-win64)
set(package_root ${CMAKE_BINARY_DIR}/package/${package_name})
set(package_zip ${CMAKE_BINARY_DIR}/${package_name}.zip)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in
  ${CMAKE_BINARY_DIR}/package/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(
  OUTPUT ${package_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${package_root}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_root}
  COMMAND ${CMAKE_STRIP} -o ${package_root}/quillmere.exe $<TARGET_FILE:quillmere>
  COMMAND ${CMAKE_COMMAND} -E copy ${QUILLMERE_WEBVIEW2_LOADER} ${package_root}/WebView2Loader.dll
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/package/README.txt ${package_root}/README.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${package_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${package_zip} --format=zip ${package_name}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  DEPENDS quillmere ${CMAKE_BINARY_DIR}/package/README.txt
  COMMENT "Packaging ${package_name}.zip"
  VERBATIM)
add_custom_target(package DEPENDS ${package_zip})
