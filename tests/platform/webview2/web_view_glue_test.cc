// The WebView2 shell's glue between the web view's events and the shared
// rules, driven through stand-ins of the SDK's interfaces: no runtime is
// needed, so it runs under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/access_control.h"
#include "app/configuration.h"
#include "app/scheme_response.h"
#include "platform/webview2/web_view_glue.h"
#include "platform/webview2/wide_text.h"
#include "support/stand_ins.h"
#include "webview2_stand_ins.h"

namespace quillmere::webview2 {
namespace {

using namespace testing;
using nlohmann::json;

constexpr std::string_view kOrigin = "quillmere://localhost";
constexpr std::string_view kPolicy = "default-src 'self'; script-src 'self'";

// The page files as the Windows build stores them (app/asset_stored.cc).
constexpr std::string_view kPage = "<!doctype html><p>页面</p>";
constexpr std::string_view kScript = "console.log(1)";
// The lengths count UTF-8 bytes, not characters: the two Chinese characters in kPage take three
// bytes each, so the page is 28 bytes long. The entries only point at the text, which is sound
// because the literals live as long as the program.
const app::EmbeddedAsset kAssets[] = {
    {"/index.html", "text/html; charset=utf-8", reinterpret_cast<const std::uint8_t*>(kPage.data()),
     kPage.size(), kPage.size()},
    {"/assets/index-1.js", "text/javascript",
     reinterpret_cast<const std::uint8_t*>(kScript.data()), kScript.size(), kScript.size()},
};

// Each row is one request and the whole response expected for it. The bare origin, with or without
// a slash, gives the index page, and a query or fragment plays no part in finding the file. Method
// matters too: a POST to a file that exists gets 405, not the file.
TEST(WebView2Glue, ServesThePageFilesWithTheirTypeAndPolicy) {
  app::AssetSet assets(kAssets);
  struct {
    const wchar_t* uri;
    const wchar_t* method;
    int status;
    const char* type;
    std::string_view body;
  } rows[] = {
      {L"quillmere://localhost/index.html", L"GET", 200, "text/html; charset=utf-8", kPage},
      {L"quillmere://localhost/", L"GET", 200, "text/html; charset=utf-8", kPage},
      {L"quillmere://localhost", L"GET", 200, "text/html; charset=utf-8", kPage},
      {L"quillmere://localhost/index.html?x=1#top", L"GET", 200, "text/html; charset=utf-8", kPage},
      {L"quillmere://localhost/assets/index-1.js", L"GET", 200, "text/javascript", kScript},
      {L"quillmere://localhost/assets/missing.js", L"GET", 404, "text/plain; charset=utf-8",
       "Not Found"},
      {L"quillmere://localhost/index.html", L"POST", 405, "text/plain; charset=utf-8",
       "Method Not Allowed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(utf8_from_wide(row.uri) + " " + utf8_from_wide(row.method));
    FakeEnvironment environment;
    FakeRequest request(row.uri, row.method);
    FakeResourceRequested args(request);
    // A 404 or 405 is still S_OK: the refusal travels in the response's status, not in the
    // handler's return value.
    ASSERT_EQ(answer_resource_request(&environment, &args, assets, kPolicy, kOrigin), S_OK);
    ASSERT_TRUE(environment.made);
    EXPECT_EQ(args.response, &environment.response);
    EXPECT_EQ(environment.made->status, row.status);
    EXPECT_EQ(environment.made->body, row.body);
    // The header block is compared as one string, so the order, the CRLF between headers and the
    // absence of one at the end all count. Error responses must carry the policy and no-store as
    // well.
    EXPECT_EQ(environment.made->headers,
              wide_from_utf8(std::string("Content-Type: ") + row.type +
                             "\r\nContent-Security-Policy: " + std::string(kPolicy) +
                             "\r\nCache-Control: no-store"));
  }
  // Requests off the app's origin are the web view's own business.
  for (const wchar_t* uri : {L"https://example.com/index.html", L"quillmere://localhost.evil/x",
                             L"quillmere://other/index.html"}) {
    FakeEnvironment environment;
    FakeRequest request(uri, L"GET");
    FakeResourceRequested args(request);
    EXPECT_EQ(answer_resource_request(&environment, &args, assets, kPolicy, kOrigin), S_OK);
    // Leaving a request alone means that no response is even created, while the handler still
    // returns S_OK.
    EXPECT_FALSE(environment.made) << utf8_from_wide(uri);
    EXPECT_EQ(args.response, nullptr);
  }
}

// Being cancelled and being handed on are separate outcomes. A followed web link is both, a file
// address is cancelled and goes nowhere, and the first load is neither.
TEST(WebView2Glue, HoldsNavigationAndNewWindowsToThePolicy) {
  const std::string page = "quillmere://localhost/index.html";
  struct {
    const char* row;
    const wchar_t* uri;
    // The address of the page now showing, empty before the first load. It decides the outcome for
    // equal targets: index.html is allowed while this is empty but cancelled as a reload once the
    // page is there, and only the #part form still passes.
    std::string page_uri;
    // Whether the user started the navigation. The same https address is handed on when this is
    // true and dropped when it is false.
    bool user;
    bool cancelled;
    // The address the callback should receive, or null for no call. It can differ from the one
    // requested: the mail link with subject=x&attach=... comes out with only the subject.
    const char* handed;
  } navigations[] = {
      {"first load", L"quillmere://localhost/index.html", "", false, false, nullptr},
      {"a fragment of the page", L"quillmere://localhost/index.html#part", page, true, false,
       nullptr},
      {"another app page", L"quillmere://localhost/other.html", page, false, true, nullptr},
      {"reload", L"quillmere://localhost/index.html", page, false, true, nullptr},
      {"a web link followed", L"https://example.com/", page, true, true, "https://example.com/"},
      {"a mail link followed", L"mailto:a@example.com", page, true, true, "mailto:a@example.com"},
      {"a mail link with an attachment", L"mailto:a@example.com?subject=x&attach=C:%5Cs.txt", page,
       true, true, "mailto:a@example.com?subject=x"},
      {"a web address by script", L"https://example.com/", page, false, true, nullptr},
      {"a file address", L"file:///C:/x.md", page, true, true, nullptr},
      {"a script address", L"javascript:alert(1)", page, true, true, nullptr},
  };
  for (const auto& row : navigations) {
    SCOPED_TRACE(row.row);
    std::vector<std::string> handed;
    FakeNavigationStarting args(row.uri, row.user);
    // The verdict is written to args and the callback runs before the handler returns, so both can
    // be checked straight away.
    on_navigation_starting(&args, row.page_uri, kOrigin,
                           [&](const std::string& uri) { handed.push_back(uri); });
    EXPECT_EQ(args.cancelled, row.cancelled);
    EXPECT_EQ(handed, row.handed ? std::vector<std::string>{row.handed}
                                 : std::vector<std::string>{});
  }

  struct {
    const wchar_t* uri;
    const char* handed;
  } windows[] = {
      {L"https://example.com/", "https://example.com/"},
      {L"quillmere://localhost/index.html", nullptr},
      {L"about:blank", nullptr},
  };
  for (const auto& row : windows) {
    SCOPED_TRACE(utf8_from_wide(row.uri));
    std::vector<std::string> handed;
    FakeNewWindowRequested args(row.uri);
    on_new_window_requested(&args, page, kOrigin,
                            [&](const std::string& uri) { handed.push_back(uri); });
    // Handled with no web view given: no window opens.
    EXPECT_TRUE(args.handled);
    EXPECT_FALSE(args.window_given);
    EXPECT_EQ(handed, row.handed ? std::vector<std::string>{row.handed}
                                 : std::vector<std::string>{});
  }

  // A download is both cancelled and marked handled; the second keeps the web view's own download
  // dialog from appearing.
  FakeDownloadStarting download;
  on_download_starting(&download);
  EXPECT_TRUE(download.cancelled);
  EXPECT_TRUE(download.handled);
}

// Separators must be tidied after items go. In the editor row, dropping undo and redo leaves a
// separator at the top, and dropping inspectElement leaves one at the end; both must vanish, while
// those between kept groups stay.
TEST(WebView2Glue, KeepsOnlyTheEditingItemsOfTheContextMenu) {
  constexpr auto kCommand = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
  constexpr auto kSeparator = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR;
  struct {
    const char* row;
    std::vector<std::wstring> names;  // "-" is a separator
    std::vector<std::wstring> kept;
    bool shown;
  } rows[] = {
      {"editor",
       {L"undo", L"redo", L"-", L"cut", L"copy", L"paste", L"pasteAndMatchStyle", L"-",
        L"selectAll", L"-", L"emoji", L"-", L"inspectElement"},
       {L"cut", L"copy", L"paste", L"pasteAndMatchStyle", L"-", L"selectAll", L"-", L"emoji"},
       true},
      {"link in the preview",
       {L"openLinkInNewWindow", L"saveLinkAs", L"copyLinkLocation", L"-", L"copy", L"-",
        L"inspectElement"},
       {L"copyLinkLocation", L"-", L"copy"},
       true},
      {"page background",
       {L"back", L"forward", L"reload", L"-", L"saveAs", L"print", L"-", L"inspectElement"},
       {},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    std::vector<FakeMenuItem> storage;
    for (const std::wstring& name : row.names) {
      storage.emplace_back(name == L"-" ? L"separator" : name,
                           name == L"-" ? kSeparator : kCommand);
    }
    FakeMenuItems items;
    // Pointers are taken only once storage is full, because growing the vector would move its
    // items and leave earlier pointers dangling.
    for (FakeMenuItem& item : storage) items.items.push_back(&item);
    FakeContextMenuRequested args(items);
    on_context_menu_requested(&args);
    std::vector<std::wstring> kept;
    // The handler edits the collection in place, so what remains in it is the result; separators
    // are turned back into "-" to match the table.
    for (FakeMenuItem* item : items.items) kept.push_back(item->name == L"separator" ? L"-" : item->name);
    EXPECT_EQ(kept, row.kept);
    // Marking the event handled suppresses the menu, which is expected only when nothing is left
    // to show.
    EXPECT_EQ(args.handled, !row.shown);
  }
}

class OneService : public bridge::ServiceCommands {
 public:
  std::optional<app::Answer> run(std::string_view name, const json&) override {
    // The value is JSON text already, hence the inner quotes: it appears in the envelope as
    // "value":"Quillmere".
    if (name == "window.title") return app::Answer{true, "\"Quillmere\""};
    return std::nullopt;
  }
};

TEST(WebView2Glue, TurnsWebMessagesIntoCallsAndPostsTheirAnswers) {
  Result<app::AccessControl> access = app::AccessControl::resolve(
      app::compiled_permission_definitions(), app::compiled_capability());
  ASSERT_TRUE(access);
  testing_support::NoDialogs dialogs;
  OneService services;
  app::DocumentCommands commands = app::DocumentCommands::from_document_module();
  bridge::Bridge bridge(access.value(), dialogs, services, commands);
  const std::wstring page = L"quillmere://localhost/index.html";
  struct {
    const char* row;
    std::wstring source;
    // Empty stands for a message that isn't a string.
    std::optional<std::wstring> text;
    // The exact reply, or null where only its shape is checked: ok is false and the value is some
    // string.
    const char* envelope;
  } rows[] = {
      {"a cancelled Open", page, L"{\"id\":7,\"name\":\"open_document\",\"args\":{}}",
       R"({"id":7,"ok":true,"value":null})"},
      {"a granted service", page, L"{\"id\":8,\"name\":\"window.title\",\"args\":{}}",
       R"({"id":8,"ok":true,"value":"Quillmere"})"},
      {"a command of another page", L"https://example.com/",
       L"{\"id\":9,\"name\":\"open_document\",\"args\":{}}",
       R"({"id":9,"ok":false,"value":"command open_document not allowed for this window and origin"})"},
      {"a look-alike origin", L"quillmere://localhost.example/",
       L"{\"id\":10,\"name\":\"read_image_data\",\"args\":{\"path\":\"C:\\\\a.png\"}}",
       R"({"id":10,"ok":false,"value":"command read_image_data not allowed for this window and origin"})"},
      {"a wrong argument", page, L"{\"id\":11,\"name\":\"read_image_data\",\"args\":{\"path\":null}}",
       nullptr},
      {"a malformed call keeps its number", page, L"{\"id\":12,\"name\":", nullptr},
      {"not a string", page, std::nullopt, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    std::vector<std::wstring> posted;
    FakeWebMessage args(row.source, row.text);
    EXPECT_EQ(on_web_message(&args, bridge, kOrigin, "main",
                             [&](const std::wstring& envelope) { posted.push_back(envelope); }),
              S_OK);
    // One reply per message, even for refused or unreadable ones.
    ASSERT_EQ(posted.size(), 1u);
    std::string envelope = utf8_from_wide(posted[0]);
    if (row.envelope != nullptr) {
      EXPECT_EQ(envelope, row.envelope);
      continue;
    }
    json answer = json::parse(envelope);
    EXPECT_FALSE(answer["ok"].get<bool>());
    EXPECT_TRUE(answer["value"].is_string());
  }
  // The number of a call that did not decode still comes back.
  std::vector<std::wstring> posted;
  // The JSON breaks off after the name key, so it can't be parsed whole, yet the reply must carry
  // id 12 for the page to match it to its call.
  FakeWebMessage broken(page, L"{\"id\":12,\"name\":");
  on_web_message(&broken, bridge, kOrigin, "main",
                 [&](const std::wstring& envelope) { posted.push_back(envelope); });
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(json::parse(utf8_from_wide(posted[0]))["id"], 12);
}

TEST(WebView2Glue, CarriesTextBeyondTheBasicPlaneBothWays) {
  std::string text = "😀 中文 \xC3\xA9";
  EXPECT_EQ(utf8_from_wide(wide_from_utf8(text)), text);
  // The emoji lies above U+FFFF, so in UTF-16 it needs a surrogate pair: two wide units for four
  // UTF-8 bytes.
  EXPECT_EQ(wide_from_utf8("😀").size(), 2u);
}

}  // namespace
}  // namespace quillmere::webview2
