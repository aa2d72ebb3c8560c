// The bridge's byte road in a real web view on the app's own page: long
// texts sent as bytes, answers past the largest data URL, and requests
// that break the road's rules, refused before any command runs.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "app/bridge.h"
#include "app/configuration.h"
#include "app/scheme_response.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/gtk_file_dialogs.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/host_bridge.h"
#include "web_view_support.h"

namespace quillmere {
namespace {

using nlohmann::json;
using shell_testing::run_async;

constexpr size_t kLongAnswer = 30'000'000;  // past the 27,962,051 of the largest data URL

// Puts the bridge, with the app's real access rules, behind a live web view showing the app's
// start page. Only the document commands are replaced: they touch no files and open no dialogs,
// but count their runs, so a test can tell a call refused early from one that reached a command.
class ByteBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs; that is why the window
    // pointer starts as null and is checked there.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    Result<app::AccessControl> resolved = app::AccessControl::resolve(
        app::compiled_permission_definitions(), app::compiled_capability());
    ASSERT_TRUE(resolved);
    access_ = std::make_unique<app::AccessControl>(std::move(resolved).value());
    services_ = std::make_unique<gtk::GtkServiceCommands>(dialogs_, true);
    app::DocumentCommands commands;
    commands.open_document = [this](FileDialogs&) -> Result<std::optional<documents::DocumentRecord>> {
      ++commands_run_;
      std::string text(kLongAnswer, 'a');
      // Swaps six one-byte letters for two characters of three bytes each, so the text stays at
      // exactly 30,000,000 bytes while its length in characters differs.
      text.replace(0, 6, "\xe4\xb8\xad\xe6\x96\x87");
      return std::optional(documents::DocumentRecord{"/long.md", std::move(text), "UTF-8"});
    };
    commands.save_document = [this](FileDialogs&, const std::optional<std::string>& path,
                                    std::string text) -> Result<std::optional<documents::DocumentRecord>> {
      ++commands_run_;
      // Size and head are taken before the text is moved into the answer below. Twelve bytes cover
      // the two three-byte characters and six of the letters after them.
      saved_bytes_ = text.size();
      saved_head_ = text.substr(0, 12);
      return std::optional(documents::DocumentRecord{path.value_or("/new.md"), std::move(text), "UTF-8"});
    };
    commands.read_image_data = [this](const std::string& path) -> Result<std::string> {
      ++commands_run_;
      // Echoes the path, so the answer shows exactly which string the bridge took out of the
      // request.
      return "data:image/png;base64," + path;
    };
    bridge_ = std::make_unique<app::Bridge>(*access_, dialogs_, *services_, commands);

    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    assets_ = app::AssetSet(app::embedded_page_assets());
    gtk::register_asset_scheme(context, assets_, "default-src 'self'");
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The context and the content manager can be set only while the view is being constructed,
    // hence g_object_new with properties.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "user-content-manager", content, nullptr));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    services_->set_window(GTK_WINDOW(window_));
    // Installed before the page is loaded, because the tests use window.quillmereHost as soon as
    // SetUp returns.
    gtk::install_host_bridge(content, view_, *bridge_,
                             gtk::HostBridgeSetup{std::string(app::kAppOrigin), "main", {}});
    // The view holds its own references to both objects, so the local ones can go.
    g_object_unref(content);
    g_object_unref(context);
    gtk_widget_show_all(window_);
    shell_testing::load_and_wait(
        view_, [&] { webkit_web_view_load_uri(view_, std::string(app::kAppStartUrl).c_str()); });
  }

  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
  }

  // Runs `body` in the page and parses its JSON result.
  json in_page(const std::string& body) {
    std::string text = run_async(view_, body, nullptr);
    // Parsing without exceptions yields a discarded value for bad input, so a script's error text
    // appears in the failure message instead of ending the test with a parse exception.
    json parsed = json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << text;
    return parsed;
  }

  // Members are destroyed in reverse order, so the bridge goes before the services, the access
  // control and the dialogs it was built with.
  gtk::GtkFileDialogs dialogs_;
  std::unique_ptr<app::AccessControl> access_;
  std::unique_ptr<gtk::GtkServiceCommands> services_;
  std::unique_ptr<app::Bridge> bridge_;
  app::AssetSet assets_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  int commands_run_ = 0;
  size_t saved_bytes_ = 0;
  std::string saved_head_;
};

// The comparison is made inside the page and only its outcome is returned, which keeps the
// 20,000,000 characters out of the test's own result channel.
TEST_F(ByteBridge, ALongTextArrivesWholeAndComesBackTheSame) {
  json result = in_page(R"js(
    const text = '中文' + 'x'.repeat(20000000 - 2);
    const saved = await window.quillmereHost.invoke('save_document', { path: '/a.md', text });
    return JSON.stringify({ same: saved.text === text, keys: Object.keys(saved),
                            path: saved.path, encoding: saved.encoding });)js");
  // The outer list of pairs becomes a JSON object, but the three bare strings become an array, so
  // the order of the answer's keys is checked as well.
  EXPECT_EQ(result, (json{{"same", true}, {"keys", {"path", "text", "encoding"}},
                          {"path", "/a.md"}, {"encoding", "UTF-8"}}));
  EXPECT_EQ(commands_run_, 1);
  EXPECT_EQ(saved_bytes_, 20'000'000u - 2 + 6);  // two of the characters take three bytes
  EXPECT_EQ(saved_head_, "\xe4\xb8\xad\xe6\x96\x87xxxxxx");
}

TEST_F(ByteBridge, AnAnswerPastTheLargestDataUrl) {
  json result = in_page(R"js(
    const opened = await window.quillmereHost.invoke('open_document', {});
    return JSON.stringify({ length: opened.text.length, head: opened.text.slice(0, 3),
                            path: opened.path });)js");
  // JavaScript counts characters: the first two take six bytes but count as 2, so 30,000,000 bytes
  // give 29,999,996. The head shows that they were decoded as UTF-8 and not byte by byte.
  EXPECT_EQ(result, (json{{"length", kLongAnswer - 4}, {"head", "中文a"}, {"path", "/long.md"}}));
}

TEST_F(ByteBridge, CallsThatFailAreAnsweredAsBefore) {
  json result = in_page(R"js(
    const long = 'y'.repeat(100000);
    const settle = (name, args) => window.quillmereHost.invoke(name, args).then(
      (value) => ['resolved', value], (error) => ['rejected', error]);
    return JSON.stringify([
      await settle('close_document', { text: long }),
      await settle('save_document', { path: 7, text: long }),
      await settle('read_image_data', { path: long.slice(0, 5) + '\uD800' + long }),
      await settle('window.set_title', { value: long }),
    ]);)js");
  EXPECT_EQ(result, json::parse(R"([
    ["rejected", "command close_document not found"],
    ["rejected", "invalid args `path` for command `save_document`: invalid type: integer, expected a string"],
    ["rejected", "bridge message is not a JSON object"],
    ["rejected", "command window.set_title not allowed for this window and origin"]
  ])"));
  EXPECT_EQ(commands_run_, 0);
}

// A body is laid out as the strings' bytes, the JSON header, a newline and the header's length. In
// the good one, ['path', 1] claims the single byte "/" in front of the header. The header is plain
// ASCII, so its length in characters is also its length in bytes.
TEST_F(ByteBridge, RequestsThatBreakTheRulesAreRefused) {
  json result = in_page(R"js(
    const send = async (path, init) => {
      const response = await fetch('quillmere://localhost' + path, init);
      return [response.status, await response.text()];
    };
    const header = JSON.stringify({ id: 1, name: 'read_image_data', args: {}, bytes: [['path', 1]] });
    const good = '/' + header + '\n' + header.length;
    return JSON.stringify({
      good: await send('/bridge/call', { method: 'POST', body: good }),
      get: await send('/bridge/call', {}),
      put: await send('/bridge/call', { method: 'PUT', body: good }),
      otherPath: await send('/bridge/other', { method: 'POST', body: good }),
      pagePath: await send('/index.html', { method: 'POST', body: good }),
      noLength: await send('/bridge/call', { method: 'POST', body: 'x' + header }),
      shortStrings: await send('/bridge/call', { method: 'POST', body: header + '\n' + header.length }),
      notJson: await send('/bridge/call', { method: 'POST', body: '{nope\n5' }),
      empty: await send('/bridge/call', { method: 'POST' }),
    });)js");
  // The id is null because no header could be accepted to take one from. In notJson the length is
  // right, as "{nope" has 5 characters, so it is the parsing that fails; shortStrings promises one
  // byte that is not there.
  const std::string malformed = R"({"id":null,"ok":false,"value":"bridge message is malformed"})";
  EXPECT_EQ(result["good"], json::array({200, R"({"id":1,"ok":true,"value":"data:image/png;base64,/"})"}));
  for (const char* row : {"get", "put", "otherPath", "pagePath"}) {
    // A wrong method or path is turned away at the HTTP level with 405, whereas a bad body sent to
    // the right place gets status 200 with the failure inside the answer.
    EXPECT_EQ(result[row], json::array({405, "Method Not Allowed"})) << row;
  }
  for (const char* row : {"noLength", "shortStrings", "notJson", "empty"}) {
    EXPECT_EQ(result[row], json::array({200, malformed})) << row;
  }
  EXPECT_EQ(commands_run_, 1);  // the good call only
}

}  // namespace
}  // namespace quillmere
