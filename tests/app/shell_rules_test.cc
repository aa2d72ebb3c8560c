// Toolkit-free rules of the shell: configuration, icon, navigation, the
// bridge's queue and envelope, the dialog helpers, the start-up context.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/bridge.h"
#include "app/configuration.h"
#include "app/context_menu_policy.h"
#include "app/navigation_policy.h"
#include "app/scheme_response.h"
#include "app/startup_context.h"
#include "app/window_icon.h"
#include "platform/gtk/gtk_file_dialogs.h"
#include "support/stand_ins.h"
#include "platform/save_name.h"

namespace quillmere::app {
namespace {

using nlohmann::json;

TEST(Configuration, IdentityAndWindow) {
  Result<AppConfig> config = parse_configuration(compiled_configuration());
  ASSERT_TRUE(config) << config.error();
  const PackageInfo& package = config.value().package;
  EXPECT_EQ(package.product_name, "Quillmere");
  EXPECT_EQ(package.version, "0.1.1");
  EXPECT_EQ(package.identifier, "com.larkspur.quillmere");
  EXPECT_EQ(package.package_name, "quillmere");
  EXPECT_EQ(package.description, "A fast local Markdown/TXT editor");
  EXPECT_EQ(package.authors, std::vector<std::string>{"Quillmere"});
  ASSERT_EQ(config.value().windows.size(), 1u);
  const WindowConfig& window = config.value().windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Quillmere");
  EXPECT_EQ(window.page, "index.html");
  EXPECT_EQ(std::tie(window.width, window.height, window.min_width, window.min_height),
            std::make_tuple(1180, 780, 720, 480));
  EXPECT_TRUE(window.resizable && window.maximizable && window.decorated && window.visible &&
              window.focused && window.create_at_start);
  EXPECT_FALSE(window.centered || window.fullscreen || window.maximized);
}

TEST(StartupContext, BuildsOnItsOwnThread) {
  std::optional<Result<StartupContext>> context =
      build_startup_context_on_own_thread(embedded_page_assets());
  ASSERT_TRUE(context);
  ASSERT_TRUE(*context) << context->error();
  EXPECT_EQ(context->value().access.granted().size(), 95u);
  EXPECT_NE(context->value().assets.find("/index.html"), nullptr);
}

TEST(WindowIcon, BlueSquareFrameAndGlyph) {
  IconPixels icon = default_window_icon();
  EXPECT_EQ(icon.size(), 1024u);
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &icon[(y * kIconSize + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(2, 2), (std::array<int, 4>{0x14, 0x56, 0xA0, 0xFF}));
  EXPECT_LT(at(0, 0)[3], 0xFF);   // the frame lets the background through
  EXPECT_GT(at(0, 0)[0], 0xC0);   // and is light
  EXPECT_EQ(at(6, 4), (std::array<int, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(NavigationPolicy, LoadsThePageOnceAndThenOnlyScrolls) {
  constexpr const char* kPage = "quillmere://localhost/index.html";
  struct {
    const char* row;
    const char* uri;
    bool loaded;  // whether the page has been loaded already
    bool new_window;
    bool link;
    NavigationVerdict verdict;
  } rows[] = {
      {"start page", kPage, false, false, false, NavigationVerdict::allow},
      {"own link", "quillmere://localhost/index.html#x", true, false, true,
       NavigationVerdict::allow},
      {"fragment by script", "quillmere://localhost/index.html#top", true, false, false,
       NavigationVerdict::allow},
      {"web link", "https://example.com/", true, false, true, NavigationVerdict::hand_to_system},
      {"plain http link", "http://example.com/", true, false, true,
       NavigationVerdict::hand_to_system},
      {"mail link", "mailto:a@b.c", true, false, true, NavigationVerdict::hand_to_system},
      {"target blank", "https://example.com/", true, true, true, NavigationVerdict::hand_to_system},
      {"own page in a new window", kPage, true, true, true, NavigationVerdict::ignore},
      {"script navigation away", "https://example.com/", true, false, false,
       NavigationVerdict::ignore},
      {"file link", "file:///etc/passwd", true, false, true, NavigationVerdict::ignore},
      {"javascript link", "javascript:alert(1)", true, false, true, NavigationVerdict::ignore},
      {"look-alike host", "quillmere://localhost.evil/", true, false, true,
       NavigationVerdict::ignore},
      {"upper-case web scheme", "HTTPS://example.com/", true, false, true,
       NavigationVerdict::hand_to_system},
      // Once loaded, the page is never replaced: its text may be unsaved.
      {"reload", kPage, true, false, false, NavigationVerdict::ignore},
      {"link to the page itself", kPage, true, false, true, NavigationVerdict::ignore},
      {"relative document link", "quillmere://localhost/chapter2.md", true, false, true,
       NavigationVerdict::ignore},
      {"fragment of another page", "quillmere://localhost/other.html#x", true, false, true,
       NavigationVerdict::ignore},
      {"own origin in a new window before load", kPage, false, true, false,
       NavigationVerdict::ignore},
      {"first load elsewhere", "https://example.com/", false, false, false,
       NavigationVerdict::ignore},
  };
  for (const auto& row : rows) {
    NavigationRequest request{row.uri, row.loaded ? kPage : "", row.new_window, row.link};
    EXPECT_EQ(decide_navigation(request, kAppOrigin), row.verdict) << row.row;
  }
  EXPECT_EQ(origin_of("http://127.0.0.1:5173/index.html"), "http://127.0.0.1:5173");
  EXPECT_EQ(origin_of("about:blank"), "");
}

TEST(ContextMenuPolicy, KeepsEditingItemsOnly) {
  const std::string sep = kMenuSeparator;
  struct {
    const char* row;
    std::vector<std::string> actions;
    std::vector<bool> kept;
  } rows[] = {
      {"preview text", {"go-back", "go-forward", "stop", "reload"}, {false, false, false, false}},
      {"preview link",
       {"open-link", "open-link-in-new-window", "download-link-to-disk", "copy-link-to-clipboard",
        sep, "inspect-element"},
       {false, false, false, true, false, false}},
      {"preview selection", {"copy", sep, "go-back", "reload"}, {true, false, false, false}},
      {"editor",
       {"cut", "copy", "paste", "delete", sep, "select-all", sep, "input-methods", "unicode",
        "insert-emoji", "paste-as-plain-text"},
       {true, true, true, true, true, true, true, true, true, true, true}},
      {"spelling", {"spelling-guess", "ignore-spelling", "learn-spelling", sep, "cut"},
       {true, true, true, true, true}},
      {"image and media",
       {"open-image-in-new-window", "download-image-to-disk", "copy-image-url-to-clipboard",
        "download-video-to-disk", "open-frame-in-new-window"},
       {false, false, false, false, false}},
      {"formatting and page items", {"font-menu", "bold", "custom", "no-action"},
       {false, false, false, false}},
      {"separators between dropped groups", {"copy", sep, "reload", sep, sep, "select-all", sep},
       {true, true, false, false, false, true, false}},
      {"leading separator", {sep, "copy"}, {false, true}},
      {"empty menu", {}, {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(kept_context_menu_items(row.actions), row.kept) << row.row;
  }
}

class NoServices : public ServiceCommands {
 public:
  std::optional<Answer> run(std::string_view name, const json&) override {
    if (name == "window.title") return Answer{true, "\"Quillmere\""};
    return std::nullopt;
  }
};

using testing_support::NoDialogs;

TEST(Bridge, RoutesChecksAndEncodes) {
  Result<AccessControl> access =
      AccessControl::resolve(compiled_permission_definitions(), compiled_capability());
  ASSERT_TRUE(access);
  NoDialogs dialogs;
  NoServices services;
  DocumentCommands commands{
      [](FileDialogs&) -> Result<std::optional<documents::DocumentRecord>> {
        return std::optional<documents::DocumentRecord>();
      },
      nullptr, nullptr};
  Bridge bridge(access.value(), dialogs, services, commands);
  struct {
    const char* row;
    const char* posted;
    bool local;
    const char* envelope;
  } rows[] = {
      {"app command", R"({"id":7,"name":"open_document","args":{}})", true,
       R"({"id":7,"ok":true,"value":null})"},
      {"args absent", R"({"name":"open_document"})", true, R"({"id":null,"ok":true,"value":null})"},
      {"not found", R"({"name":"close_document","args":{}})", true,
       R"({"id":null,"ok":false,"value":"command close_document not found"})"},
      {"other origin", R"({"name":"open_document","args":{}})", false,
       R"({"id":null,"ok":false,"value":"command open_document not allowed for this window and origin"})"},
      {"granted service", R"({"name":"window.title"})", true, R"({"id":null,"ok":true,"value":"Quillmere"})"},
      {"granted but not implemented", R"({"name":"tray.new"})", true,
       R"j({"id":null,"ok":false,"value":"command tray.new not found (not supported on this platform)"})j"},
      {"not granted", R"({"name":"window.set_title","args":{"value":"x"}})", true,
       R"({"id":null,"ok":false,"value":"command window.set_title not allowed for this window and origin"})"},
  };
  for (const auto& row : rows) {
    Result<BridgeCall> call = decode_call(row.posted, "main", row.local);
    ASSERT_TRUE(call) << row.row;
    EXPECT_EQ(encode_envelope(bridge.answer(call.value()), call.value().id), row.envelope) << row.row;
  }
  EXPECT_FALSE(decode_call("[]", "main", true));
  EXPECT_FALSE(decode_call(R"({"name":1})", "main", true));
  EXPECT_FALSE(decode_call("not json", "main", true));
}

TEST(Bridge, ReadsTheCallNumberEvenFromAMalformedCall) {
  const struct {
    const char* row;
    const char* posted;
    const char* id;
  } rows[] = {
      {"number", R"({"id":12,"name":"x"})", "12"},
      {"malformed after the number", R"({"id":3,"name":"\ud800"})", "3"},
      {"no number", R"({"name":"x","id":4})", "null"},
      {"not a number", R"({"id":"4"})", "null"},
      {"empty", "", "null"},
  };
  for (const auto& row : rows) EXPECT_EQ(call_id_of(row.posted), row.id) << row.row;
}

TEST(Bridge, QueuesCallsThatArriveWhileOneRuns) {
  Result<AccessControl> access =
      AccessControl::resolve(compiled_permission_definitions(), compiled_capability());
  ASSERT_TRUE(access);
  NoDialogs dialogs;
  NoServices services;
  std::vector<std::string> events;
  Bridge* bridge_ptr = nullptr;
  int depth = 0;
  DocumentCommands commands;
  commands.read_image_data = [&](const std::string& path) -> Result<std::string> {
    events.push_back("start " + path);
    ++depth;
    EXPECT_EQ(depth, 1) << "two commands overlapped";
    // As a dialog's nested loop would, deliver more calls mid-command.
    if (path == "a") {
      for (const char* next : {"b", "c"}) {
        bridge_ptr->deliver(BridgeCall{"read_image_data", json{{"path", next}}, "main", true},
                            [&events, next](Answer) { events.push_back(std::string("answer ") + next); });
      }
    }
    --depth;
    events.push_back("end " + path);
    return std::string("data:,") + path;
  };
  Bridge bridge(access.value(), dialogs, services, commands);
  bridge_ptr = &bridge;
  bridge.deliver(BridgeCall{"read_image_data", json{{"path", "a"}}, "main", true},
                 [&events](Answer) { events.push_back("answer a"); });
  std::vector<std::string> expected = {"start a",  "end a", "answer a", "start b", "end b",
                                       "answer b", "start c", "end c",  "answer c"};
  EXPECT_EQ(events, expected);
}

TEST(FileDialogHelpers, CaseInsensitiveGlobsAndDefaultExtension) {
  EXPECT_EQ(gtk::case_insensitive_glob("md"), "*.[mM][dD]");
  EXPECT_EQ(gtk::case_insensitive_glob("markdown"), "*.[mM][aA][rR][kK][dD][oO][wW][nN]");
  EXPECT_EQ(gtk::case_insensitive_glob("h5"), "*.[hH]5");
  struct {
    const char* typed;
    const char* chosen;
  } rows[] = {{"/d/notes", "/d/notes.md"},
              {"/d/notes.txt", "/d/notes.txt"},
              {"/d/NOTES.MD", "/d/NOTES.MD"},
              // An empty extension is a wrong one, left for the path rules.
              {"/d/notes.", "/d/notes."},
              {"/d/notes..", "/d/notes.."},
              {"/d/notes.rtf", "/d/notes.rtf"},
              {"/d.dir/notes", "/d.dir/notes.md"},
              {"/d/.hidden", "/d/.hidden.md"},
              {"/d/.", "/d/."},
              {"/d/笔记", "/d/笔记.md"},
              {"notes", "notes.md"}};
  for (const auto& row : rows) {
    EXPECT_EQ(with_default_extension(row.typed, "md"), row.chosen) << row.typed;
  }
  EXPECT_EQ(with_default_extension("/d/notes", ""), "/d/notes");
}

}  // namespace
}  // namespace quillmere::app
