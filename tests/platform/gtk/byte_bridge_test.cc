// The bridge's roads for large payloads in a real web view on the app's
// own page, with the web process's extension (shared memory) and without
// it (bytes over the app's scheme): long texts, answers past the largest
// data URL, and calls that break the rules, refused before any command
// runs.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/configuration.h"
#include "app/scheme_response.h"
#include "bridge/bridge.h"
#include "bridge/scripts.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/bridge/extension.h"
#include "platform/gtk/bridge/host_bridge.h"
#include "platform/gtk/bridge/message_format.h"
#include "platform/gtk/bridge/message_road.h"
#include "platform/gtk/bridge/shared_memory.h"
#include "platform/gtk/gtk_file_dialogs.h"
#include "platform/gtk/gtk_services.h"
#include "web_view_support.h"

namespace quillmere {
namespace {

using gtk::testing::run_async;
using nlohmann::json;

constexpr size_t kLongAnswer = 30'000'000;  // past the 27,962,051 of the largest data URL

// Which road large payloads take.
enum class Road { bytes, shared_memory };

// Gives the ending of each test's name. GoogleTest wants letters and digits there, hence
// "SharedMemory" without the underscore of the enumerator.
std::string road_name(const ::testing::TestParamInfo<Road>& info) {
  return info.param == Road::bytes ? "Bytes" : "SharedMemory";
}

class ByteBridge : public ::testing::TestWithParam<Road> {
 protected:
  // The order matters: extension and scheme are set on the context before a view uses it, the
  // message observer is connected before the bridge, and the page is loaded last, when all of them
  // are in place.
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    Result<app::AccessControl> resolved = app::AccessControl::resolve(
        app::compiled_permission_definitions(), app::compiled_capability());
    ASSERT_TRUE(resolved);
    access_ = std::make_unique<app::AccessControl>(std::move(resolved).value());
    services_ = std::make_unique<gtk::GtkServiceCommands>(dialogs_, true);
    app::DocumentCommands commands;
    commands.open_document =
        [this](system::FileDialogs&) -> Result<std::optional<documents::DocumentRecord>> {
      ++commands_run_;
      // Six bytes are replaced by two Chinese characters of three bytes each, so the answer stays
      // at 30,000,000 bytes but has 29,999,996 UTF-16 units in the page.
      std::string text(kLongAnswer, 'a');
      text.replace(0, 6, "\xe4\xb8\xad\xe6\x96\x87");
      return std::optional(documents::DocumentRecord{"/long.md", std::move(text), "UTF-8"});
    };
    commands.save_document =
        [this](system::FileDialogs&, const std::optional<std::string>& path,
               std::string text) -> Result<std::optional<documents::DocumentRecord>> {
      ++commands_run_;
      // Size, head and text are recorded before the return statement moves the text away.
      saved_bytes_ = text.size();
      saved_head_ = text.substr(0, 12);
      saved_text_ = text;
      return std::optional(documents::DocumentRecord{path.value_or("/new.md"), std::move(text), "UTF-8"});
    };
    commands.read_image_data = [this](const std::string& path) -> Result<std::string> {
      // The path comes back in the answer, so a test can see which path arrived without any image
      // file being read.
      ++commands_run_;
      return "data:image/png;base64," + path;
    };
    bridge_ = std::make_unique<bridge::Bridge>(*access_, dialogs_, *services_, commands);

    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    // The two roads differ in this step alone: without the extension the page has to send its
    // large payloads over the app's scheme.
    if (GetParam() == Road::shared_memory) {
      gtk::load_bridge_extension(context, QUILLMERE_EXTENSION_DIR, app::kAppOrigin);
    }
    assets_ = app::AssetSet(app::embedded_page_assets());
    gtk::register_asset_scheme(context, assets_, "default-src 'self'");
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The context and the content manager can be given to a web view only while it is constructed,
    // so they are passed as properties here.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "user-content-manager", content, nullptr));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    services_->set_window(GTK_WINDOW(window_));
    // Connected first, so it sees every message the bridge answers.
    g_signal_connect(view_, "user-message-received",
                     G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer seen) {
                       // The list is null for a message without files, which is then noted with a
                       // count of 0.
                       GUnixFDList* files = webkit_user_message_get_fd_list(message);
                       static_cast<std::vector<std::string>*>(seen)->push_back(
                           std::string(webkit_user_message_get_name(message)) + " " +
                           std::to_string(files ? g_unix_fd_list_get_length(files) : 0));
                       // FALSE lets the signal go on to the bridge's handler; TRUE would end it
                       // here and leave the page's call unanswered.
                       return FALSE;
                     }),
                     &messages_);
    gtk::install_host_bridge(content, view_, *bridge_,
                             gtk::HostBridgeSetup{std::string(app::kAppOrigin), "main", {}});
    // The view holds its own references to both objects, so those from their creation are dropped.
    g_object_unref(content);
    g_object_unref(context);
    gtk_widget_show_all(window_);
    gtk::testing::load_and_wait(
        view_, [&] { webkit_web_view_load_uri(view_, std::string(app::kAppStartUrl).c_str()); });
  }

  void TearDown() override {
    // The window is null when SetUp stopped early, for instance without a display, as GoogleTest
    // still calls TearDown then. Destroying the window takes the view with it while the bridge and
    // the services still exist, since members are destroyed later.
    if (window_) gtk_widget_destroy(window_);
  }

  // Runs `body` in the page and parses its JSON result.
  json in_page(const std::string& body) {
    std::string text = run_async(view_, body, nullptr);
    // With exceptions turned off, bad JSON gives a discarded value, and the check below can print
    // the raw text the page returned.
    json parsed = json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << text;
    return parsed;
  }

  // Members are destroyed in reverse order, so the bridge goes before the services, the access
  // control and the dialogs it was built from. Keep that order when adding members.
  gtk::GtkFileDialogs dialogs_;
  std::unique_ptr<app::AccessControl> access_;
  std::unique_ptr<gtk::GtkServiceCommands> services_;
  std::unique_ptr<bridge::Bridge> bridge_;
  app::AssetSet assets_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::vector<std::string> messages_;  // "<name> <files>" of each user message
  int commands_run_ = 0;
  size_t saved_bytes_ = 0;
  std::string saved_head_;
  std::string saved_text_;
};

TEST_P(ByteBridge, ALongTextArrivesWholeAndComesBackTheSame) {
  json result = in_page(R"js(
    const text = '中文' + 'x'.repeat(20000000 - 2);
    const saved = await window.quillmereHost.invoke('save_document', { path: '/a.md', text });
    return JSON.stringify({ same: saved.text === text, keys: Object.keys(saved),
                            path: saved.path, encoding: saved.encoding });)js");
  // Arrays compare in order, so this also fixes the order of the answer's keys: path, text,
  // encoding.
  EXPECT_EQ(result, (json{{"same", true}, {"keys", {"path", "text", "encoding"}},
                          {"path", "/a.md"}, {"encoding", "UTF-8"}}));
  EXPECT_EQ(commands_run_, 1);
  // 20,000,000 units, two of them Chinese characters: 19,999,998 + 6 = 20,000,004 bytes.
  EXPECT_EQ(saved_bytes_, 20'000'000u - 2 + 6);  // two of the characters take three bytes
  EXPECT_EQ(saved_head_, "\xe4\xb8\xad\xe6\x96\x87xxxxxx");
}

TEST_P(ByteBridge, AnAnswerPastTheLargestDataUrl) {
  json result = in_page(R"js(
    const opened = await window.quillmereHost.invoke('open_document', {});
    return JSON.stringify({ length: opened.text.length, head: opened.text.slice(0, 3),
                            path: opened.path });)js");
  EXPECT_EQ(result, (json{{"length", kLongAnswer - 4}, {"head", "中文a"}, {"path", "/long.md"}}));
}

// The 100,000 characters make each call large enough for the road under test, and its errors must
// still reach the page as plain rejections. settle() turns a rejection into a value, so one failed
// call does not end the script. The third path holds a lone surrogate, which UTF-8 cannot express.
TEST_P(ByteBridge, CallsThatFailAreAnsweredAsBefore) {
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

// A body holds the bytes of the strings, then the JSON header, a newline and the header's length
// in decimal, so it is read from its end. In the good one, "/" is the single byte that ['path', 1]
// claims. The header is plain ASCII, so its length in UTF-16 units is also its length in bytes.
TEST_P(ByteBridge, RequestsThatBreakTheRulesAreRefused) {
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
  // The id is null because no call could be read from the body, so there is none to name.
  const std::string malformed = R"({"id":null,"ok":false,"value":"bridge message is malformed"})";
  EXPECT_EQ(result["good"], json::array({200, R"({"id":1,"ok":true,"value":"data:image/png;base64,/"})"}));
  // A wrong method or path is refused by HTTP status, before the body counts. That includes a POST
  // to a page that exists.
  for (const char* row : {"get", "put", "otherPath", "pagePath"}) {
    EXPECT_EQ(result[row], json::array({405, "Method Not Allowed"})) << row;
  }
  // These reach the right address with the right method, so the status is 200 and the error
  // travels in the bridge's envelope. "shortStrings" has a sound header, but the byte it claims is
  // absent.
  for (const char* row : {"noLength", "shortStrings", "notJson", "empty"}) {
    EXPECT_EQ(result[row], json::array({200, malformed})) << row;
  }
  EXPECT_EQ(commands_run_, 1);  // the good call only
}

TEST_P(ByteBridge, LargePayloadsTakeTheirRoad) {
  // Loading the page already sent messages, and they would spoil the counts below.
  messages_.clear();  // the page's own calls as it starts
  json result = in_page(R"js(
    const text = 'z'.repeat(100000);
    const saved = await window.quillmereHost.invoke('save_document', { path: '/a.md', text });
    const opened = await window.quillmereHost.invoke('open_document', {});
    return JSON.stringify([saved.text === text, opened.text.length]);)js");
  EXPECT_EQ(result, json::array({true, kLongAnswer - 4}));
  // Beside the page's own small calls, the long text went in a file.
  auto framed = std::count(messages_.begin(), messages_.end(), std::string(gtk::kFramedMessage) + " 1");
  auto small = std::count(messages_.begin(), messages_.end(), std::string(gtk::kCallMessage) + " 0");
  if (GetParam() == Road::bytes) {
    // Without the extension no user message is sent at all, for small calls or large ones.
    EXPECT_EQ(messages_, std::vector<std::string>{});
  } else {
    // One framed message for two large payloads: the text of open_document travels in the answer,
    // and the observer sees just what the page sends.
    EXPECT_EQ(framed, 1);
    // Framed and small calls together make up the whole list, so a message of another name or with
    // another number of files fails here.
    EXPECT_EQ(framed + small, static_cast<long>(messages_.size()));
  }
}

// Runs each ByteBridge test twice, once for each road.
INSTANTIATE_TEST_SUITE_P(Roads, ByteBridge, ::testing::Values(Road::bytes, Road::shared_memory),
                         road_name);

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// The shared-memory road alone: what the extension offers, and calls and
// messages that break its rules.
class SharedMemoryRoad : public ByteBridge {
 protected:
  // Answers `message` as if the web process had sent it to `view`; the
  // envelope of the answer, or "unanswered" when the message is not the
  // bridge's.
  std::string answer(WebKitUserMessage* message, WebKitWebView* view = nullptr) {
    // A new message has a floating reference. Sinking it keeps the message alive through the call,
    // until the unref below.
    g_object_ref_sink(message);
    // Seen in a failed comparison when the bridge accepted the message but gave no reply in time.
    // The callback writes to this local, so the reply has to come before answer() returns.
    std::string envelope = "no answer yet";
    bool handled = gtk::answer_bridge_message(view ? view : view_, message, [&](WebKitUserMessage* reply) {
      g_object_ref_sink(reply);
      GVariant* parameters = webkit_user_message_get_parameters(reply);
      gsize size = 0;
      // The bytes belong to the variant inside the reply, so they are copied into the envelope
      // before the reply is released.
      const void* data = g_variant_get_fixed_array(parameters, &size, 1);
      envelope.assign(static_cast<const char*>(data), size);
      g_object_unref(reply);
    });
    g_object_unref(message);
    return handled ? envelope : "unanswered";
  }

  // Builds a small call, with the address of the sending frame and the JSON text as a byte array,
  // and no file. A test can claim any frame address this way.
  static WebKitUserMessage* inline_call(const char* frame, std::string_view text) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
    return webkit_user_message_new(gtk::kCallMessage, g_variant_new("(s@ay)", frame, bytes));
  }

  // Builds a large call, whose body lies in a file. The length is the claimed one and is not taken
  // from the file, so a test can make the two differ; a negative fd leaves the file out.
  static WebKitUserMessage* framed_call(const char* frame, uint64_t length, int fd) {
    GUnixFDList* files = nullptr;
    if (fd >= 0) {
      files = g_unix_fd_list_new();
      // The list stores a duplicate of the descriptor, so the caller's own one stays open.
      g_unix_fd_list_append(files, fd, nullptr);
    }
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
        gtk::kFramedMessage, g_variant_new("(st)", frame, static_cast<guint64>(length)), files);
    if (files) g_object_unref(files);
    return message;
  }
};

constexpr const char* kAppPage = "quillmere://localhost/index.html";

// Lays out a body as the bridge reads it: text, header, newline, header length. For "/" the header
// is 64 bytes long, so the body has 1 + 64 + 1 + 2 = 68. The claimed size counts bytes, not
// characters.
std::string framed_body(std::string_view text) {
  std::string header = R"({"id":3,"name":"read_image_data","args":{},"bytes":[["path",)" +
                       std::to_string(text.size()) + "]]}";
  return std::string(text) + header + "\n" + std::to_string(header.size());
}

TEST_P(SharedMemoryRoad, TheExtensionsFunctionsAreInTheBridgesWorldAlone) {
  // The empty object stands in when the functions are absent, so the check fails with an empty
  // string rather than a script error.
  EXPECT_EQ(run_async(view_, "return Object.keys(globalThis.quillmereShared || {}).join();",
                      std::string(bridge::kBridgeWorldName).c_str()),
            "call,callWithTexts");
  // With no world named, the script runs among the page's own, which must not see the functions.
  EXPECT_EQ(run_async(view_, "return typeof globalThis.quillmereShared;", nullptr), "undefined");
}

TEST_P(SharedMemoryRoad, AFrameInsideThePageGetsNone) {
  // The frame is added from the page's world, and the next script finds it from the bridge's
  // world, since both share one document.
  EXPECT_EQ(run_async(view_, R"js(
    const frame = document.createElement('iframe');
    const loaded = new Promise((done) => { frame.onload = done; });
    frame.src = '/index.html';
    document.body.append(frame);
    await loaded;
    return 'loaded';)js", nullptr), "loaded");
  // The outer page has the functions and the frame inside it does not, although the result shows
  // it to be on the app's own origin. Sharing the origin is therefore not enough to get them.
  EXPECT_EQ(run_async(view_, R"js(
    const inner = document.querySelector('iframe').contentWindow;
    return [typeof globalThis.quillmereShared, inner.location.origin,
            typeof inner.quillmereShared].join();)js",
                      std::string(bridge::kBridgeWorldName).c_str()),
            "object,quillmere://localhost,undefined");
}

TEST_P(SharedMemoryRoad, CallsThatBreakTheRulesAreRefusedInThePage) {
  // Both functions return a false value when they refuse a call in the page, and the promise then
  // settles as "not sent"; otherwise the callback settles it with the answer. callWithTexts puts
  // the byte length of each text between the parts, so one text needs two parts: with "/" the good
  // header ends in ["path",1]]}.
  std::string result = run_async(view_, R"js(
    const shared = globalThis.quillmereShared;
    const notSent = ['not sent'];
    const call = (text) => new Promise(
      (done) => shared.call(text, (...answer) => done(answer)) || done(notSent));
    const framed = (parts, texts) => new Promise(
      (done) => shared.callWithTexts(parts, texts, (...answer) => done(answer)) || done(notSent));
    const open = '{"id":1,"name":"read_image_data","args":{},"bytes":[["path",';
    return JSON.stringify({
      good: await framed([open, ']]}'], ['/']),
      notJson: await call('{nope'),
      lengthInTheArgs: await framed(['{"id":1,"name":"read_image_data","args":{"n":', '},"bytes":[]}'], ['/']),
      notAHeader: await framed(['{nope', ''], ['/']),
      loneSurrogate: await framed([open, ']]}'], ['/\uD800.png']),
      notAString: await framed([open, ']]}'], [42]),
      partsShort: await framed([open], ['/']),
      notArrays: await framed(open, '/'),
    });)js",
                                 std::string(bridge::kBridgeWorldName).c_str());
  json answers = json::parse(result, nullptr, false);
  ASSERT_TRUE(answers.is_object()) << result;
  EXPECT_EQ(answers["good"], json::array({R"({"id":1,"ok":true,"value":"data:image/png;base64,/"})"}));
  EXPECT_EQ(answers["notJson"],
            json::array({R"({"id":null,"ok":false,"value":"bridge message is not a JSON object"})"}));
  // These are sent and then refused on the app's side. In "lengthInTheArgs" the header is valid
  // JSON, but the length landed in the arguments and the bytes list is empty, so nothing claims
  // the text that was sent.
  for (const char* row : {"lengthInTheArgs", "notAHeader"}) {
    EXPECT_EQ(answers[row],
              json::array({R"({"id":null,"ok":false,"value":"bridge message is malformed"})"}))
        << row;
  }
  // These stop in the page: a lone surrogate has no UTF-8 form, 42 is not a string, one part is
  // too few for one text, and the last call passes strings where arrays belong.
  for (const char* row : {"loneSurrogate", "notAString", "partsShort", "notArrays"}) {
    EXPECT_EQ(answers[row], json::array({"not sent"})) << row;
  }
  EXPECT_EQ(commands_run_, 1);  // the good call only
}

// A text of a million units or more is converted in two halves at once:
// a pair of surrogates across the middle stays whole, and an unpaired one
// in either half stops the call.
TEST_P(SharedMemoryRoad, LongTextsAreConvertedInTwoHalves) {
  // The first text has 2 * half units, and its emoji takes units half - 1 and half, so the middle
  // falls between its two surrogates. The others put a lone surrogate at the middle, a little
  // behind it, and at the very end.
  std::string result = run_async(view_, R"js(
    const shared = globalThis.quillmereShared;
    const framed = (text) => new Promise((done) => shared.callWithTexts(
      ['{"id":1,"name":"save_document","args":{"path":"/a.md"},"bytes":[["text",', ']]}'], [text],
      (...answer) => done(answer.length)) || done('not sent'));
    const half = 1 << 20;
    return JSON.stringify([
      await framed('x'.repeat(half - 1) + '\u{1F600}' + '中'.repeat(half - 1)),
      await framed('x'.repeat(half) + '\uD800' + 'x'.repeat(half)),
      await framed('x'.repeat(half + 5) + '\uDC00' + 'x'.repeat(half)),
      await framed('x'.repeat(3 * half) + '\uD83D'),
    ]);)js",
                                 std::string(bridge::kBridgeWorldName).c_str());
  // The 1 is the number of arguments the callback received, not a part of the answer's text.
  EXPECT_EQ(result, R"([1,"not sent","not sent","not sent"])");
  std::string expected = std::string((1 << 20) - 1, 'x') + "\xF0\x9F\x98\x80";
  for (int i = 0; i < (1 << 20) - 1; ++i) expected += "\xE4\xB8\xAD";
  EXPECT_EQ(saved_text_.size(), expected.size());
  // A plain comparison keeps a failure from printing both texts, which are 4,194,304 bytes each:
  // 1,048,575 + 4 + 3 * 1,048,575.
  EXPECT_TRUE(saved_text_ == expected);
  EXPECT_EQ(commands_run_, 1);
}

// Most of these messages differ from a good call in one point, so a refusal can be laid to that
// point. The good call itself comes last and must pass. Messages that cannot be read are
// "malformed"; framed ones from the wrong page or view are "Forbidden".
TEST_P(SharedMemoryRoad, MessagesThatBreakTheRulesAreRefusedBeforeAnythingRuns) {
  const std::string malformed = R"({"id":null,"ok":false,"value":"bridge message is malformed"})";
  const std::string forbidden = R"({"id":null,"ok":false,"value":"Forbidden"})";
  const std::string body = framed_body("/");
  // Gives a raw descriptor of a sealed file, in the form framed_call takes.
  auto sealed = [&](std::string_view bytes) { return gtk::sealed_file_with(bytes).release(); };

  EXPECT_EQ(answer(webkit_user_message_new("another-message", nullptr)), "unanswered");
  EXPECT_EQ(answer(webkit_user_message_new(gtk::kCallMessage, g_variant_new("(s)", kAppPage))),
            malformed);
  EXPECT_EQ(answer(webkit_user_message_new(gtk::kFramedMessage, g_variant_new("(st)", kAppPage,
                                                                                guint64{4}))),
            malformed) << "no file";
  // Claims 69 bytes for a file of 68.
  EXPECT_EQ(answer(framed_call(kAppPage, body.size() + 1, sealed(body))), malformed)
      << "a file shorter than it claims";
  // Two bytes of a three-byte character. The header claims two bytes as well, so the lengths agree
  // and just the text is bad.
  const std::string cut = framed_body("\xE4\xB8");
  EXPECT_EQ(answer(framed_call(kAppPage, cut.size(), sealed(cut))), malformed) << "cut UTF-8";
  // Holds the same bytes and length as the good call, but without seals, so its sender could still
  // change or shrink it after the checks.
  int unsealed = memfd_create("unsealed", MFD_CLOEXEC);
  ASSERT_EQ(write(unsealed, body.data(), body.size()), static_cast<ssize_t>(body.size()));
  EXPECT_EQ(answer(framed_call(kAppPage, body.size(), unsealed)), malformed) << "a file not sealed";
  EXPECT_EQ(answer(framed_call("http://127.0.0.1:9/page.html", body.size(), sealed(body))),
            forbidden);
  // This address begins with the app's origin as a string but names another host, so comparing
  // prefixes would let it through.
  EXPECT_EQ(answer(framed_call("quillmere://localhostx/", body.size(), sealed(body))), forbidden);
  // An inline call carries its JSON in the message, so the refusal can name its id and command,
  // unlike the framed ones above.
  EXPECT_EQ(answer(inline_call("http://127.0.0.1:9/page.html",
                               R"({"id":4,"name":"read_image_data","args":{"path":"/"}})")),
            R"({"id":4,"ok":false,"value":")" + app::not_allowed_message("read_image_data") + "\"}");
  WebKitWebView* other_view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
  // The message is good in itself, but it comes from a view that the bridge was not installed for.
  EXPECT_EQ(answer(framed_call(kAppPage, body.size(), sealed(body)), other_view), forbidden);
  g_object_unref(other_view);
  // Checked before the good call below, so that a command run by any refused message shows up
  // here.
  EXPECT_EQ(commands_run_, 0);

  EXPECT_EQ(answer(framed_call(kAppPage, body.size(), sealed(body))),
            R"({"id":3,"ok":true,"value":"data:image/png;base64,/"})");
  // A well-formed call to an unknown command gets its own error with its id and adds nothing to
  // the count.
  EXPECT_EQ(answer(inline_call(kAppPage, R"({"id":5,"name":"close_document","args":{}})")),
            R"({"id":5,"ok":false,"value":"command close_document not found"})");
  EXPECT_EQ(commands_run_, 1);
}

// The derived fixture needs its own instantiation, and with this one value SetUp loads the
// extension for each of its tests. The tests of ByteBridge are not run again here.
INSTANTIATE_TEST_SUITE_P(Extension, SharedMemoryRoad, ::testing::Values(Road::shared_memory),
                         road_name);

}  // namespace
}  // namespace quillmere
