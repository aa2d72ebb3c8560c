// A page from another origin, in a real web view with the host bridge
// installed, can call nothing: every call is refused as not allowed, both
// by the page-side relay and, when the relay is bypassed, by the native end,
// and a call sent as bytes to the app's scheme never runs. The bridge's
// web-process extension offers such a page nothing.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "app/configuration.h"
#include "app/scheme_response.h"
#include "bridge/bridge.h"
#include "bridge/scripts.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/bridge/extension.h"
#include "platform/gtk/bridge/host_bridge.h"
#include "platform/gtk/gtk_file_dialogs.h"
#include "platform/gtk/gtk_services.h"
#include "web_view_support.h"

namespace quillmere {
namespace {

using gtk::testing::run_async;
using nlohmann::json;

constexpr const char* kCommands[] = {"open_document", "save_document", "read_image_data",
                                     "dialog.message", "dialog.open", "window.title"};

TEST(OtherOrigin, EveryCallIsRefused) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  Result<app::AccessControl> access =
      app::AccessControl::resolve(app::compiled_permission_definitions(), app::compiled_capability());
  ASSERT_TRUE(access);
  gtk::GtkFileDialogs dialogs;
  gtk::GtkServiceCommands services(dialogs, true);
  int commands_run = 0;
  app::DocumentCommands commands{
      [&](system::FileDialogs&) -> Result<std::optional<documents::DocumentRecord>> {
        ++commands_run;
        return std::optional<documents::DocumentRecord>();
      },
      [&](system::FileDialogs&, const std::optional<std::string>&,
          std::string) -> Result<std::optional<documents::DocumentRecord>> {
        ++commands_run;
        return std::optional<documents::DocumentRecord>();
      },
      [&](const std::string&) -> Result<std::string> {
        ++commands_run;
        return std::string("data:,");
      }};
  bridge::Bridge bridge(access.value(), dialogs, services, commands);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  gtk::load_bridge_extension(context, QUILLMERE_EXTENSION_DIR, app::kAppOrigin);
  // The app's scheme is there, as in the shell, so a call sent as bytes
  // reaches the native end if WebKit lets it leave the page.
  app::AssetSet no_pages;
  gtk::register_asset_scheme(context, no_pages, "default-src 'self'");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  services.set_window(GTK_WINDOW(window));
  gtk::install_host_bridge(
      content, view, bridge,
      gtk::HostBridgeSetup{
          std::string(app::kAppOrigin), "main", {bridge::dialog_service_script()}});
  gtk_widget_show_all(window);

  gtk::testing::load_and_wait(view, [&] {
    webkit_web_view_load_html(view, "<!doctype html><title>elsewhere</title><p>elsewhere</p>",
                              "http://127.0.0.1:9/page.html");
  });

  json names = json::array();
  for (const char* name : kCommands) names.push_back(name);
  std::string through_page = run_async(view, R"js(
    const out = [];
    for (const name of )js" + names.dump() + R"js() {
      try {
        out.push(['resolved', await window.quillmereHost.invoke(name, { path: '/x.png', text: 'x'.repeat(70000) })]);
      } catch (error) {
        out.push(['rejected', error]);
      }
    }
    return JSON.stringify(out);)js", nullptr);

  // Straight to the native handler, as if the relay had let the call pass.
  std::string bypassing_relay = run_async(view,
                                          R"js(
    const out = [];
    for (const name of )js" + names.dump() + R"js() {
      const envelope = await window.webkit.messageHandlers.)js" +
                                              std::string(bridge::kBridgeHandlerName) +
                                              R"js(.postMessage(
          JSON.stringify({ name, args: { path: '/x.png', text: 'x' } }));
      const answer = JSON.parse(envelope);
      out.push([answer.ok ? 'resolved' : 'rejected', answer.value]);
    }
    return JSON.stringify(out);)js",
                                          std::string(bridge::kBridgeWorldName).c_str());

  // Calls sent as bytes, as the app's page sends a long text, straight to
  // the app's scheme: from the page's world and from the relay's.
  const std::string posting = R"js(
    const out = [];
    for (const name of )js" + names.dump() + R"js() {
      const header = JSON.stringify({ id: 1, name, args: { path: '/x.png' }, bytes: [['text', 1]] });
      try {
        const response = await fetch('quillmere://localhost/bridge/call', {
          method: 'POST', body: 'x' + header + '\n' + header.length });
        out.push(['answered', response.status, await response.text()]);
      } catch (error) {
        out.push(['refused']);
      }
    }
    return JSON.stringify(out);)js";
  for (const char* world : {static_cast<const char*>(nullptr), bridge::kBridgeWorldName.data()}) {
    std::string posted = run_async(view, posting, world);
    json answers = json::parse(posted, nullptr, false);
    ASSERT_TRUE(answers.is_array()) << posted;
    ASSERT_EQ(answers.size(), std::size(kCommands));
    for (const json& answer : answers) {
      // Either WebKit refuses the cross-origin request or the scheme does.
      EXPECT_TRUE(answer == json::array({"refused"}) ||
                  (answer[0] == "answered" && answer[1] == 403))
          << answer.dump();
    }
  }

  // The extension's functions are in no world of this page.
  for (const char* world : {static_cast<const char*>(nullptr), bridge::kBridgeWorldName.data()}) {
    EXPECT_EQ(
        run_async(view, "return typeof globalThis." + std::string(bridge::kBridgeSharedName) + ";",
                  world),
        "undefined");
  }

  for (const auto& [row, text] : {std::pair{"through the page", through_page},
                                  std::pair{"bypassing the relay", bypassing_relay}}) {
    json answers = json::parse(text, nullptr, false);
    ASSERT_TRUE(answers.is_array()) << row << ": " << text;
    ASSERT_EQ(answers.size(), std::size(kCommands)) << row;
    for (size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i], json::array({"rejected", app::not_allowed_message(kCommands[i])}))
          << row << ": " << kCommands[i];
    }
  }
  EXPECT_EQ(commands_run, 0);
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace quillmere
