# The WebView2 backend's benchmarks, in the Windows build where the WebView2
# SDK was restored.
if(NOT QUILLMERE_WEBVIEW2_FOUND)
  return()
endif()

# Figures, not a test: the glue's cost for the bridge's largest calls.
#   scripts/wine-run.sh build-windows/windows_bridge_bench.exe
add_executable(windows_bridge_bench ${CMAKE_CURRENT_LIST_DIR}/bridge_bench.cc)
target_link_libraries(windows_bridge_bench PRIVATE quillmere_webview2 quillmere_encoding quillmere_test_support)
target_include_directories(windows_bridge_bench PRIVATE ${tests}/platform/webview2)
