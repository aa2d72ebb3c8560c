# The application's identity, read from config/app.json so the program, its
# desktop files and its package never disagree.
file(READ ${CMAKE_SOURCE_DIR}/config/app.json quillmere_app_json)
string(JSON QUILLMERE_PRODUCT_NAME GET "${quillmere_app_json}" identity product_name)
string(JSON QUILLMERE_VERSION GET "${quillmere_app_json}" identity version)
string(JSON QUILLMERE_APP_ID GET "${quillmere_app_json}" identity identifier)
string(JSON QUILLMERE_PACKAGE_NAME GET "${quillmere_app_json}" identity package_name)
string(JSON QUILLMERE_DESCRIPTION GET "${quillmere_app_json}" identity description)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/app.json)
if(NOT QUILLMERE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "config/app.json says version ${QUILLMERE_VERSION}, the project ${PROJECT_VERSION}")
endif()
