// Prints how long the WebView2 glue takes for the bridge's largest calls
// and answers under this machine's Windows (or Wine): a 10 MB Save and a
// 20 MB picture read as a data URL, each from the web message's text to
// the envelope posted back. The web view's own cost of carrying the
// message is not in it; only a Windows machine with the runtime shows that.
//
//   windows_bridge_bench.exe [runs]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/access_control.h"
#include "app/configuration.h"
#include "platform/webview2/web_view_glue.h"
#include "platform/webview2/wide_text.h"
#include "support/stand_ins.h"
#include "webview2_stand_ins.h"

using namespace quillmere;
using Clock = std::chrono::steady_clock;

namespace {

class NoServices : public bridge::ServiceCommands {
 public:
  std::optional<app::Answer> run(std::string_view, const nlohmann::json&) override {
    return std::nullopt;
  }
};

// This thread's CPU time: on a loaded machine the wall clock says little.
double cpu_milliseconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ticks = [](FILETIME time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

double milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  auto access = app::AccessControl::resolve(app::compiled_permission_definitions(),
                                            app::compiled_capability());
  testing_support::NoDialogs dialogs;
  NoServices services;
  bridge::Bridge bridge(access.value(), dialogs, services,
                        app::DocumentCommands::from_document_module());
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "quillmere-bridge-bench";
  std::filesystem::create_directories(folder);
  std::string document = webview2::utf8_from_wide((folder / "bench.md").native());
  std::string picture = webview2::utf8_from_wide((folder / "bench.webp").native());
  {
    std::ofstream out(folder / "bench.webp", std::ios::binary);
    std::string bytes(20 * 1024 * 1024, '\x7f');
    out << bytes;
  }
  // 10 MB of Markdown, a third of it Chinese.
  std::string text;
  while (text.size() < 10 * 1024 * 1024) text += "# 标题 Heading\nSome *text* 与中文混排。\n\n";
  std::wstring save_call = webview2::wide_from_utf8(
      nlohmann::json{{"id", 1}, {"name", "save_document"},
                     {"args", {{"path", document}, {"text", text}}}}.dump());
  std::wstring image_call = webview2::wide_from_utf8(
      nlohmann::json{{"id", 2}, {"name", "read_image_data"}, {"args", {{"path", picture}}}}.dump());

  struct Case {
    const char* name;
    const std::wstring* call;
  } cases[] = {{"Save, 10 MB text", &save_call}, {"read_image_data, 20 MB picture", &image_call}};
  std::printf("%-32s %10s %10s %10s %12s %12s\n", "call", "best ms", "worst ms", "best CPU",
              "call chars", "answer chars");
  for (const Case& row : cases) {
    double best = 1e9, worst = 0, best_cpu = 1e9;
    size_t answer_size = 0;
    for (int run = 0; run < runs; ++run) {
      webview2::testing::FakeWebMessage message(L"quillmere://localhost/index.html", *row.call);
      std::wstring answer;
      double cpu_start = cpu_milliseconds();
      Clock::time_point start = Clock::now();
      webview2::on_web_message(&message, bridge, "quillmere://localhost", "main",
                               [&](const std::wstring& envelope) { answer = envelope; });
      double spent = milliseconds(Clock::now() - start);
      best_cpu = std::min(best_cpu, cpu_milliseconds() - cpu_start);
      best = std::min(best, spent);
      worst = std::max(worst, spent);
      answer_size = answer.size();
      if (answer.find(L"\"ok\":true") == std::wstring::npos) {
        std::fprintf(stderr, "%s failed: %ls\n", row.name, answer.substr(0, 200).c_str());
        return 1;
      }
    }
    std::printf("%-32s %10.1f %10.1f %10.1f %12zu %12zu\n", row.name, best, worst, best_cpu,
                row.call->size(), answer_size);
  }
  // The glue's own share: the text from UTF-16 and the envelope back.
  double best_in = 1e9, best_out = 0;
  for (int run = 0; run < runs; ++run) {
    double start = cpu_milliseconds();
    std::string narrow = webview2::utf8_from_wide(save_call);
    double middle = cpu_milliseconds();
    std::wstring wide = webview2::wide_from_utf8(narrow);
    best_in = std::min(best_in, middle - start);
    best_out = run == 0 ? cpu_milliseconds() - middle
                        : std::min(best_out, cpu_milliseconds() - middle);
  }
  std::printf("10 MB text: UTF-16 to UTF-8 %.1f ms CPU, back %.1f ms CPU\n", best_in, best_out);
  std::filesystem::remove_all(folder);
  return 0;
}
