# What `cmake --install` puts on a Linux desktop: the program, its desktop
# entry, its launcher icons in the hicolor theme and its AppStream metainfo.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/identity.cmake)

install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The bridge's web-process extension, where the program looks for it:
# ../lib/quillmere/web-extensions from its bin folder (platform/gtk/bridge/extension.h).
install(TARGETS quillmere-bridge LIBRARY DESTINATION lib/quillmere/web-extensions)

set(quillmere_linux ${CMAKE_SOURCE_DIR}/packaging/linux)
install(FILES ${quillmere_linux}/${QUILLMERE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${quillmere_linux}/${QUILLMERE_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${QUILLMERE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${QUILLMERE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Launcher icons: the one design in icons/quillmere.svg, scalable as it is
# and rendered to the fixed sizes that launchers and window lists ask for.
set(QUILLMERE_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icon_source ${CMAKE_SOURCE_DIR}/icons/quillmere.svg)
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${icon_source} DESTINATION ${hicolor}/scalable/apps RENAME ${QUILLMERE_APP_ID}.svg)

find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the scalable launcher icon is installed")
  return()
endif()
set(QUILLMERE_ICON_DIR ${CMAKE_BINARY_DIR}/icons CACHE INTERNAL "Rendered launcher icons, one file a size")
file(MAKE_DIRECTORY ${QUILLMERE_ICON_DIR})
set(rendered_icons)
foreach(size IN LISTS QUILLMERE_ICON_SIZES)
  set(icon ${QUILLMERE_ICON_DIR}/${size}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${icon} ${icon_source}
    DEPENDS ${icon_source}
    COMMENT "Rendering the ${size} x ${size} launcher icon"
    VERBATIM)
  list(APPEND rendered_icons ${icon})
  install(FILES ${icon} DESTINATION ${hicolor}/${size}x${size}/apps RENAME ${QUILLMERE_APP_ID}.png)
endforeach()
add_custom_target(launcher_icons ALL DEPENDS ${rendered_icons})
# Whoever builds the program can package it: CPack builds nothing itself.
add_dependencies(quillmere launcher_icons)

# Every size side by side at its own scale, to look at:
#   cmake --build <dir> --target launcher_icon_sheet   -> <dir>/launcher-icons.png
find_program(MONTAGE montage)
if(MONTAGE)
  add_custom_target(launcher_icon_sheet
    COMMAND ${MONTAGE} -background "#d8d8d8" -gravity south -geometry +12+12 -tile x1
            ${rendered_icons} ${CMAKE_BINARY_DIR}/launcher-icons.png
    DEPENDS ${rendered_icons}
    COMMENT "Laying the launcher icons side by side in launcher-icons.png"
    VERBATIM)
endif()
