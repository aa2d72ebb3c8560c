// A page from another origin, in a real web view with the host bridge
// installed, can call nothing: every call is refused as not allowed, both
// by the page-side relay and, when the relay is bypassed, by the native end.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "app/bridge.h"
#include "app/bridge_scripts.h"
#include "app/configuration.h"
#include "app/scheme_response.h"
#include "platform/gtk/gtk_file_dialogs.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/host_bridge.h"

namespace quillmere {
namespace {

using nlohmann::json;

// The order matters: both scripts loop over these names, and the final check pairs answer i with
// name i.
constexpr const char* kCommands[] = {"open_document", "save_document", "read_image_data",
                                     "dialog.message", "dialog.open", "window.title"};

// Carries the loop and the result through the callback's single data pointer. It can live on the
// stack of run_async, which does not return before the callback has quit the loop.
struct Run {
  GMainLoop* loop;
  std::string result;
};

// Runs `body` as an async function in `world` (null: the page's world) and
// gives its string result.
std::string run_async(WebKitWebView* view, const std::string& body, const char* world) {
  // The script's answer arrives asynchronously, so a nested main loop runs until the callback ends
  // it; the web view needs that loop turning to make progress.
  Run run{g_main_loop_new(nullptr, FALSE), {}};
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* run = static_cast<Run*>(data);
        GError* error = nullptr;
        // Finish returns either a value or null with the error set, and each branch frees what it
        // was given.
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          run->result = text;
          g_free(text);
          g_object_unref(value);
        } else {
          // This text is not JSON, so a script that fails is caught by the array check in the
          // test, which prints it.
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

// Tries the same names by two routes: through window.quillmereHost in the page's own world, and by
// posting to the message handler from the bridge's world. The second shows that the native end
// refuses by itself and does not depend on the relay's check.
TEST(OtherOrigin, EveryCallIsRefused) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  Result<app::AccessControl> access =
      app::AccessControl::resolve(app::compiled_permission_definitions(), app::compiled_capability());
  ASSERT_TRUE(access);
  gtk::GtkFileDialogs dialogs;
  gtk::GtkServiceCommands services(dialogs, true);
  int commands_run = 0;
  // These would all succeed if reached, so a call that slipped through would show as "resolved"
  // and raise the count. They are given by position: open, save, read image.
  app::DocumentCommands commands{
      [&](FileDialogs&) -> Result<std::optional<documents::DocumentRecord>> {
        ++commands_run;
        return std::optional<documents::DocumentRecord>();
      },
      [&](FileDialogs&, const std::optional<std::string>&,
          std::string) -> Result<std::optional<documents::DocumentRecord>> {
        ++commands_run;
        return std::optional<documents::DocumentRecord>();
      },
      [&](const std::string&) -> Result<std::string> {
        ++commands_run;
        return std::string("data:,");
      }};
  app::Bridge bridge(access.value(), dialogs, services, commands);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  services.set_window(GTK_WINDOW(window));
  // The bridge is set up for the app's own origin, while the page loaded below has another one;
  // that difference is what the refusals rest on.
  gtk::install_host_bridge(content, view, bridge,
                           gtk::HostBridgeSetup{std::string(app::kAppOrigin), "main",
                                                {app::dialog_service_script()}});
  gtk_widget_show_all(window);

  GMainLoop* loaded = g_main_loop_new(nullptr, FALSE);
  // The plus sign turns the lambda into a plain function pointer, which the G_CALLBACK cast needs.
  // The signal fires at several stages of a load, and only the finished one ends the wait.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer loop) {
                     if (event == WEBKIT_LOAD_FINISHED) g_main_loop_quit(static_cast<GMainLoop*>(loop));
                   }),
                   loaded);
  // The markup is given directly and the address only sets the page's origin, so no server has to
  // be listening there.
  webkit_web_view_load_html(view, "<!doctype html><title>elsewhere</title><p>elsewhere</p>",
                            "http://127.0.0.1:9/page.html");
  g_main_loop_run(loaded);
  g_main_loop_unref(loaded);

  // Dumped as JSON, the list is also a valid JavaScript array literal and can be pasted into both
  // scripts.
  json names = json::array();
  for (const char* name : kCommands) names.push_back(name);
  std::string through_page = run_async(view, R"js(
    const out = [];
    for (const name of )js" + names.dump() + R"js() {
      try {
        out.push(['resolved', await window.quillmereHost.invoke(name, { path: '/x.png', text: 'x' })]);
      } catch (error) {
        out.push(['rejected', error]);
      }
    }
    return JSON.stringify(out);)js", nullptr);

  // Straight to the native handler, as if the relay had let the call pass.
  std::string bypassing_relay = run_async(view, R"js(
    const out = [];
    for (const name of )js" + names.dump() + R"js() {
      const envelope = await window.webkit.messageHandlers.)js" +
      std::string(app::kBridgeHandlerName) + R"js(.postMessage(
          JSON.stringify({ name, args: { path: '/x.png', text: 'x' } }));
      const answer = JSON.parse(envelope);
      out.push([answer.ok ? 'resolved' : 'rejected', answer.value]);
    }
    return JSON.stringify(out);)js", std::string(app::kBridgeWorldName).c_str());

  for (const auto& [row, text] : {std::pair{"through the page", through_page},
                                  std::pair{"bypassing the relay", bypassing_relay}}) {
    json answers = json::parse(text, nullptr, false);
    ASSERT_TRUE(answers.is_array()) << row << ": " << text;
    // Guards the loop below: a longer array would index past kCommands, and a shorter or empty one
    // would pass with names left unchecked.
    ASSERT_EQ(answers.size(), std::size(kCommands)) << row;
    for (size_t i = 0; i < answers.size(); ++i) {
      // The exact message is compared, so a call that failed for some other reason, such as a
      // missing argument, does not count as refused.
      EXPECT_EQ(answers[i], json::array({"rejected", app::not_allowed_message(kCommands[i])}))
          << row << ": " << kCommands[i];
    }
  }
  // A refusal in the answer does not prove that nothing ran first; the count does, for both routes
  // together.
  EXPECT_EQ(commands_run, 0);
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace quillmere
