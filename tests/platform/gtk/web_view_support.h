// Helpers for tests that drive a real web view in this process: running
// script and waiting for a load, each on a main loop of its own.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillmere::gtk::testing {

// Runs `body` as an async function in `world` (null: the page's world) and
// gives its string result, or "script failed: …".
inline std::string run_async(WebKitWebView* view, const std::string& body, const char* world) {
  struct Run {
    GMainLoop* loop;
    std::string result;
  } run{g_main_loop_new(nullptr, FALSE), {}};
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* run = static_cast<Run*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          run->result = text;
          g_free(text);
          g_object_unref(value);
        } else {
          run->result = std::string("script failed: ") + error->message;
          g_error_free(error);
        }
        g_main_loop_quit(run->loop);
      },
      &run);
  g_main_loop_run(run.loop);
  g_main_loop_unref(run.loop);
  return run.result;
}

// Starts `load` on `view` and returns once the load has finished.
template <typename Load>
void load_and_wait(WebKitWebView* view, Load load) {
  GMainLoop* loaded = g_main_loop_new(nullptr, FALSE);
  gulong handler = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer loop) {
        if (event == WEBKIT_LOAD_FINISHED) g_main_loop_quit(static_cast<GMainLoop*>(loop));
      }),
      loaded);
  load();
  g_main_loop_run(loaded);
  g_signal_handler_disconnect(view, handler);
  g_main_loop_unref(loaded);
}

}  // namespace quillmere::gtk::testing
