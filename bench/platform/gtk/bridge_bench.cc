// Round trips over the host bridge beside a bare script-message handler,
// in one process and one run.
//
//   quillmere_bridge_bench [calls=1000] [big answers=10] [rounds=3]
//
// The app runs twice: with the web-process extension the shell loads
// (calls as user messages, large payloads in shared files) and without it
// (script messages, long texts as bytes over the app's scheme).
//
// It also sends large texts the way Save does (save_document with a text
// of 10 and 20 million characters; the command body answers the record at
// once) over both roads, beside the old road (the call's JSON text as a
// script message) and beside the floor: the page's UTF-8 encoding of the
// text plus the native decoding of the call.
//
// The app side is the shell's own bridge: its scripts and native handler
// (install_host_bridge), the access control, the command handler and the
// real page served from the embedded assets at the app's origin. Only the
// command body is swapped: read_image_data answers "ok" for the path
// "small" and, for "big", a copy of a 27,962,051-character data URL built
// once (the size of the largest image the app accepts), so no file is read.
//
// The bare side is a web view whose page calls a handler registered with
// webkit_user_content_manager_register_script_message_handler_with_reply
// that answers at once: "ok", or the same string built once.
//
// The native side timestamps each trivial call as it arrives: calls go back
// to back, so the gap between two arrivals is one full round trip, page to
// native and back, and the median of those gaps is the figure that counts.
// The page's performance.now() ticks in whole milliseconds in WebKitGTK,
// too coarse for one call, so the page gives only the batch's mean; it
// does time each big answer. Run it on a display (scripts/gui-session.sh).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/scheme_response.h"
#include "app/startup_context.h"
#include "bridge/bridge.h"
#include "bridge/frame_format.h"
#include "bridge/scripts.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/bridge/extension.h"
#include "platform/gtk/bridge/host_bridge.h"
#include "platform/gtk/gtk_file_dialogs.h"
#include "platform/gtk/gtk_services.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillmere::Result;
namespace app = quillmere::app;
namespace bridge = quillmere::bridge;
namespace qgtk = quillmere::gtk;

constexpr size_t kBigAnswerLength = 27'962'051;

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "bridge bench: %s\n", message.c_str());
  std::exit(1);
}

// A data URL of the largest image's length: the prefix and base64 text.
std::string big_data_url() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string url = "data:image/jpeg;base64,";
  url.reserve(kBigAnswerLength);
  while (url.size() < kBigAnswerLength) url += kAlphabet[url.size() % 64];
  return url;
}

double median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Gaps between successive arrivals, in ms.
std::vector<double> gaps_ms(const std::vector<Clock::time_point>& arrivals) {
  std::vector<double> gaps;
  for (size_t i = 1; i < arrivals.size(); ++i) {
    gaps.push_back(
        std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
  }
  return gaps;
}

// ---- running script in a view and waiting for it ----

struct ScriptOutcome {
  GMainLoop* loop;
  std::string json;
  std::string error;
};

void on_script_done(GObject* view, GAsyncResult* result, gpointer data) {
  auto* outcome = static_cast<ScriptOutcome*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    outcome->error = error ? error->message : "no value";
    g_clear_error(&error);
  } else {
    char* text = jsc_value_to_string(value);
    outcome->json = text;
    g_free(text);
    g_object_unref(value);
  }
  g_main_loop_quit(outcome->loop);
}

// Runs `body` as an async function in the page's main world; its result is
// a JSON text.
nlohmann::json run_in_page(WebKitWebView* view, const std::string& body) {
  ScriptOutcome outcome{g_main_loop_new(nullptr, FALSE), {}, {}};
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_script_done, &outcome);
  g_main_loop_run(outcome.loop);
  g_main_loop_unref(outcome.loop);
  if (!outcome.error.empty()) die("page script failed: " + outcome.error);
  return nlohmann::json::parse(outcome.json);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer loop) {
  if (event == WEBKIT_LOAD_FINISHED) g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

void wait_for_load(WebKitWebView* view) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  gulong handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), loop);
  g_main_loop_run(loop);
  g_signal_handler_disconnect(view, handler);
  g_main_loop_unref(loop);
}

WebKitWebView* view_in_window(WebKitWebContext* context, WebKitUserContentManager* content) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  return view;
}

// The page side of both measurements; `call` is an expression giving the
// promise of one call with the argument `what`.
std::string trivial_calls_script(const std::string& call, int calls) {
  return "const call = (what) => " + call +
         ";\n"
         "for (let i = 0; i < 50; i++) await call('small');\n"
         "const start = performance.now();\n"
         "for (let i = 0; i < " +
         std::to_string(calls) +
         "; i++) await call('small');\n"
         "return JSON.stringify({ total: performance.now() - start });\n";
}

std::string big_answer_script(const std::string& call, int repeats) {
  return "const call = (what) => " + call +
         ";\n"
         "const times = [];\n"
         "for (let i = 0; i < " +
         std::to_string(repeats) +
         "; i++) {\n"
         "  const t = performance.now();\n"
         "  const answer = await call('big');\n"
         "  times.push(performance.now() - t);\n"
         "  if (answer.length !== " +
         std::to_string(kBigAnswerLength) +
         ")\n"
         "    throw new Error('answer of length ' + answer.length);\n"
         "}\n"
         "return JSON.stringify({ times });\n";
}

// ---- the bare handler ----

struct BareHandler {
  GBytes* big_bytes;
  std::vector<Clock::time_point>* arrivals;
};

gboolean on_bare_message(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer data) {
  auto* handler = static_cast<BareHandler*>(data);
  char* what = jsc_value_to_string(message);
  bool big = g_str_equal(what, "big");
  g_free(what);
  JSCContext* context = jsc_value_get_context(message);
  JSCValue* answer;
  if (big) {
    answer = jsc_value_new_string_from_bytes(context, handler->big_bytes);
  } else {
    handler->arrivals->push_back(Clock::now());
    answer = jsc_value_new_string(context, "ok");
  }
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

struct Figures {
  std::vector<double> arrival_gap_ms, mean_ms, big_ms;
};

}  // namespace

int main(int argc, char** argv) {
  int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
  int big_repeats = argc > 2 ? std::atoi(argv[2]) : 10;
  int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  if (!gtk_init_check(&argc, &argv))
    die("cannot open the display; run under scripts/gui-session.sh");

  Result<app::StartupContext> built = app::build_startup_context(app::embedded_page_assets());
  if (!built) die(built.error());
  app::StartupContext context = std::move(built).value();

  const std::string big = big_data_url();
  std::vector<Clock::time_point> arrivals;

  using Opened = Result<std::optional<quillmere::documents::DocumentRecord>>;
  app::DocumentCommands commands;
  commands.open_document = [](quillmere::system::FileDialogs&) -> Opened {
    return quillmere::fail("not in this benchmark");
  };
  commands.save_document = [](quillmere::system::FileDialogs&,
                              const std::optional<std::string>& path, std::string text) -> Opened {
    return std::optional(quillmere::documents::DocumentRecord{path.value_or("/x.md"),
                                                              std::move(text), "UTF-8"});
  };
  commands.read_image_data = [&](const std::string& path) -> Result<std::string> {
    if (path == "big") return big;
    arrivals.push_back(Clock::now());
    return std::string("ok");
  };
  qgtk::GtkFileDialogs dialogs;
  qgtk::GtkServiceCommands services(dialogs, false);
  bridge::Bridge bridge(context.access, dialogs, services, commands);

  WebKitWebContext* web = webkit_web_context_new_ephemeral();
  qgtk::register_asset_scheme(web, context.assets, context.config.content_security_policy);
  WebKitWebContext* extended = webkit_web_context_new_ephemeral();
  qgtk::load_bridge_extension(extended, QUILLMERE_EXTENSION_DIR, app::kAppOrigin);
  qgtk::register_asset_scheme(extended, context.assets, context.config.content_security_policy);

  auto app_view_in = [&](WebKitWebContext* web_context) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitWebView* view = view_in_window(web_context, content);
    qgtk::install_host_bridge(
        content, view, bridge,
        qgtk::HostBridgeSetup{
            std::string(app::kAppOrigin), context.config.windows.front().label, {}});
    webkit_web_view_load_uri(view, std::string(app::kAppStartUrl).c_str());
    wait_for_load(view);
    return view;
  };
  WebKitWebView* app_view = app_view_in(web);
  WebKitWebView* shared_view = app_view_in(extended);
  if (run_in_page(shared_view, "return JSON.stringify(1);") != 1) die("the shared view is not up");

  GBytes* big_bytes = g_bytes_new_static(big.data(), big.size());
  BareHandler bare{big_bytes, &arrivals};
  WebKitUserContentManager* bare_content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(bare_content, "bare",
                                                                         nullptr);
  g_signal_connect(bare_content, "script-message-with-reply-received::bare",
                   G_CALLBACK(on_bare_message), &bare);
  WebKitWebView* bare_view = view_in_window(web, bare_content);
  webkit_web_view_load_html(bare_view, "<!doctype html><title>bare</title><body></body>", nullptr);
  wait_for_load(bare_view);

  const std::string app_call = "window.quillmereHost.invoke('read_image_data', { path: what })";
  const std::string bare_call = "window.webkit.messageHandlers.bare.postMessage(what)";

  auto measure = [&](WebKitWebView* view, const std::string& call, Figures& into) {
    arrivals.clear();
    nlohmann::json trivial = run_in_page(view, trivial_calls_script(call, calls));
    into.mean_ms.push_back(trivial["total"].get<double>() / calls);
    std::vector<double> gaps = gaps_ms(arrivals);
    // The first gap spans the warm-up's end and the timed loop's start.
    if (arrivals.size() > 51) {
      gaps.erase(gaps.begin(), gaps.begin() + 50);
      into.arrival_gap_ms.insert(into.arrival_gap_ms.end(), gaps.begin(), gaps.end());
    }
    nlohmann::json large = run_in_page(view, big_answer_script(call, big_repeats));
    for (double t : large["times"]) into.big_ms.push_back(t);
  };

  Figures app_figures, shared_figures, bare_figures;
  for (int round = 0; round < rounds; ++round) {
    measure(app_view, app_call, app_figures);
    measure(shared_view, app_call, shared_figures);
    measure(bare_view, bare_call, bare_figures);
    std::fprintf(stderr, "round %d done\n", round + 1);
  }

  // Large texts sent the way Save sends them.
  struct TextRow {
    size_t length;
    std::vector<double> shared_ms, bytes_ms, message_ms, encode_ms, native_ms;
  };
  std::vector<TextRow> text_rows{{10'000'000, {}, {}, {}, {}, {}}, {20'000'000, {}, {}, {}, {}, {}}};
  const std::string world(bridge::kBridgeWorldName);
  for (TextRow& row : text_rows) {
    const std::string make_text =
        "const text = '\u4e2d\u6587 markdown '.repeat(" + std::to_string(row.length / 12 + 1) +
        ").slice(0, " + std::to_string(row.length) + ");\n";
    const std::string save_and_encode = make_text + R"js(
        let t = performance.now();
        const saved = await window.quillmereHost.invoke('save_document', { path: '/tmp/a.md', text });
        const whole = performance.now() - t;
        if (saved.text !== text) throw new Error('the record came back changed');
        t = performance.now();
        const encoded = new TextEncoder().encode(text);
        const encode = performance.now() - t;
        return JSON.stringify({ whole, encode, size: encoded.byteLength });)js";
    for (int i = 0; i < big_repeats; ++i) {
      nlohmann::json page = run_in_page(app_view, save_and_encode);
      row.bytes_ms.push_back(page["whole"].get<double>());
      row.encode_ms.push_back(page["encode"].get<double>());
      page = run_in_page(shared_view, save_and_encode);
      row.shared_ms.push_back(page["whole"].get<double>());
      row.encode_ms.push_back(page["encode"].get<double>());
      // The old road: the JSON text as a script message, from the relay's world.
      ScriptOutcome outcome{g_main_loop_new(nullptr, FALSE), {}, {}};
      std::string old_road = make_text + R"js(
        const t = performance.now();
        const envelope = await window.webkit.messageHandlers.)js" +
                             std::string(bridge::kBridgeHandlerName) + R"js(.postMessage(
            JSON.stringify({ id: 1, name: 'save_document', args: { path: '/tmp/a.md', text } }));
        const answer = JSON.parse(envelope);
        if (answer.value.text !== text) throw new Error('the record came back changed');
        return JSON.stringify({ message: performance.now() - t });)js";
      webkit_web_view_call_async_javascript_function(app_view, old_road.c_str(), -1, nullptr,
                                                     world.c_str(), nullptr, nullptr,
                                                     on_script_done, &outcome);
      g_main_loop_run(outcome.loop);
      g_main_loop_unref(outcome.loop);
      if (!outcome.error.empty()) die("old road failed: " + outcome.error);
      row.message_ms.push_back(nlohmann::json::parse(outcome.json)["message"].get<double>());
    }
    // The native floor: decoding the body the page sends (header and UTF-8).
    std::string text;
    while (text.size() < row.length) text += "\xe4\xb8\xad\xe6\x96\x87 markdown ";
    std::string header = R"({"id":1,"name":"save_document","args":{"path":"/tmp/a.md"},"bytes":[["text",)" +
                         std::to_string(text.size()) + "]]}";
    std::string body = text + header + "\n" + std::to_string(header.size());
    for (int i = 0; i < big_repeats; ++i) {
      auto start = Clock::now();
      Result<bridge::BridgeCall> call = bridge::decode_framed_call(body, "main", true);
      row.native_ms.push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!call) die(call.error());
    }
  }

  // The relay's own steps for a long text, in the bridge's world.
  std::vector<double> page_steps[3];
  for (int i = 0; i < big_repeats; ++i) {
    ScriptOutcome outcome{g_main_loop_new(nullptr, FALSE), {}, {}};
    const std::string steps = R"js(
      const text = '\u4e2d\u6587 markdown '.repeat(833334).slice(0, 10000000);
      let t = performance.now();
      const wellFormed = text.isWellFormed();
      const check = performance.now() - t;
      t = performance.now();
      const bytes = new Uint8Array(text.length * 3 + 64);
      const buffer = performance.now() - t;
      t = performance.now();
      new TextEncoder().encodeInto(text, bytes);
      const encode = performance.now() - t;
      return JSON.stringify([check, buffer, encode, wellFormed]);)js";
    webkit_web_view_call_async_javascript_function(shared_view, steps.c_str(), -1, nullptr,
                                                   world.c_str(), nullptr, nullptr,
                                                   on_script_done, &outcome);
    g_main_loop_run(outcome.loop);
    g_main_loop_unref(outcome.loop);
    if (!outcome.error.empty()) die("page steps failed: " + outcome.error);
    nlohmann::json parsed = nlohmann::json::parse(outcome.json);
    for (int step = 0; step < 3; ++step) page_steps[step].push_back(parsed[step].get<double>());
  }

  // The app's native share of a big answer, without the web view: the
  // command body alone (a copy of the string), the command handler with its
  // JSON encoding, and the envelope around it.
  std::vector<double> copy_ms, answer_ms, envelope_ms;
  bridge::BridgeCall big_call{"read_image_data", nlohmann::json{{"path", "big"}},
                              context.config.windows.front().label, true};
  auto ms_since = [](Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  for (int i = 0; i < big_repeats; ++i) {
    auto start = Clock::now();
    Result<std::string> body = commands.read_image_data("big");
    copy_ms.push_back(ms_since(start));
    start = Clock::now();
    app::Answer answer = bridge.answer(big_call);
    answer_ms.push_back(ms_since(start));
    start = Clock::now();
    std::string envelope = bridge::encode_envelope(std::move(answer), big_call.id);
    envelope_ms.push_back(ms_since(start));
    if (envelope.size() < kBigAnswerLength || !body) die("short answer");
  }

  // The same for a trivial call, from the posted text to the envelope.
  std::vector<double> trivial_native_ms;
  const std::string posted = R"({"id":1,"name":"read_image_data","args":{"path":"small"}})";
  for (int i = 0; i < calls; ++i) {
    auto start = Clock::now();
    Result<bridge::BridgeCall> call =
        bridge::decode_call(posted, context.config.windows.front().label, true);
    if (!call) die(call.error());
    std::string envelope = bridge::encode_envelope(bridge.answer(call.value()), call.value().id);
    trivial_native_ms.push_back(ms_since(start));
  }

  auto row = [](const char* what, double app_value, double bare_value) {
    std::printf("%-50s %10.3f %10.3f %8.2fx\n", what, app_value, bare_value,
                app_value / bare_value);
  };
  std::printf("Bridge round trips, %d rounds of %d trivial calls and %d big answers\n", rounds,
              calls, big_repeats);
  std::printf("%-50s %10s %10s %9s\n", "", "quillmere", "bare", "ratio");
  for (const auto& [road, figures] : {std::pair{"with the extension", &shared_figures},
                                      std::pair{"without it", &app_figures}}) {
    std::printf("%s:\n", road);
    row("  trivial call, median round trip, ms", median(figures->arrival_gap_ms),
        median(bare_figures.arrival_gap_ms));
    row("  trivial call, mean over each batch (page clock), ms", median(figures->mean_ms),
        median(bare_figures.mean_ms));
    row("  27,962,051-character answer, median, ms", median(figures->big_ms),
        median(bare_figures.big_ms));
  }
  std::printf(
      "the app's native share of one trivial call (decode, check, run, encode), median, ms: "
      "%.4f\n",
      median(trivial_native_ms));
  std::printf("the app's native share of one big answer, median, ms:\n");
  std::printf("  command body alone (copying the string)          %10.3f\n", median(copy_ms));
  std::printf("  command handler (body + JSON encoding)           %10.3f\n", median(answer_ms));
  std::printf("  envelope                                         %10.3f\n", median(envelope_ms));
  std::printf("\nLong texts sent as Save sends them (save_document answering its record), median, ms:\n");
  std::printf("%-12s %12s %12s %12s %12s %14s %10s %10s\n", "characters", "shared road",
              "bytes road", "old road", "page encode", "native decode", "vs floor", "transfer");
  for (const TextRow& row : text_rows) {
    double floor = median(row.encode_ms) + median(row.native_ms);
    double shared = median(row.shared_ms);
    // What is neither the floor nor the command: moving the bytes.
    std::printf("%-12zu %12.1f %12.1f %12.1f %12.1f %14.1f %9.2fx %9.0f%%\n", row.length, shared,
                median(row.bytes_ms), median(row.message_ms), median(row.encode_ms),
                median(row.native_ms), shared / floor, 100 * (shared - floor) / shared);
  }
  // With the extension the envelope is written straight into the shared
  // file from its parts, so the command handler is the native share.
  double answer_native = median(answer_ms);
  double answer_shared = median(shared_figures.big_ms);
  std::printf("\n27,962,051-character answer with the extension: %.1f ms, the app's native share "
              "%.1f, transfer and decoding %.0f%%\n",
              answer_shared, answer_native, 100 * (answer_shared - answer_native) / answer_shared);
  std::printf("The page's steps of a 10-million-character call with the extension, median, ms: "
              "isWellFormed %.1f, a fresh buffer %.1f (the relay reuses its own), encodeInto %.1f\n",
              median(page_steps[0]), median(page_steps[1]), median(page_steps[2]));
  g_bytes_unref(big_bytes);
  return 0;
}
