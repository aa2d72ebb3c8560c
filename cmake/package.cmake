# The Debian package: the `deb` target builds what it holds and writes
# quillmere_<version>_<arch>.deb into the build folder; `cpack -G DEB` there
# packages what is already built. Its Depends come from the program's shared
# libraries (dpkg-shlibdeps).
include(${CMAKE_CURRENT_LIST_DIR}/identity.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUILLMERE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${QUILLMERE_VERSION})
set(CPACK_PACKAGE_VENDOR larkspur)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${QUILLMERE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILLMERE_PRODUCT_NAME})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page is written in Simplified Chinese; without a CJK font it shows boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
# The synopsis line is the summary above; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Opens .md, .markdown and .txt files in UTF-8, UTF-16 or a detected legacy
encoding, edits them as plain text, renders Markdown with highlighted code
and local pictures in a read mode, and saves as UTF-8 by atomic replacement.")

include(CPack)

add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS quillmere
  COMMENT "Packaging quillmere_${QUILLMERE_VERSION} for Debian"
  VERBATIM)
