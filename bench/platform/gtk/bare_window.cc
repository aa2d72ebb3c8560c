// The floor for the start-up benchmark: a GTK window holding a web view on
// an almost empty page, built the way the app builds its own (ephemeral web
// context, same window size, same title), and nothing else.
//
// The page's script paints a block and text, so the window stops being one
// flat colour at the moment the script has run, just as the app's page only
// shows its tool bar once its script has written it. The script also changes
// the title; this program prints, on standard output,
//
//   script-ms <milliseconds from exec to the page's script running>
//
// measured from QUILLMERE_BENCH_EXEC_NS (CLOCK_MONOTONIC nanoseconds taken
// by the launcher just before exec) when set, else from /proc/self/stat.
// It then stays idle until it is killed or its window is closed.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kPage = R"html(<!doctype html>
<html><head><meta charset="UTF-8"><title>Quillmere</title></head>
<body style="margin:0">
<script>
  const block = document.createElement('div');
  block.style.cssText = 'height:48px;background:#1456a0;color:#fff;font:16px sans-serif';
  block.textContent = 'ready';
  document.body.appendChild(block);
  document.title = 'ready';
</script>
</body></html>)html";

double now_ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds since exec: precise when the launcher passed its clock,
// otherwise to the kernel's 10 ms tick.
double ms_since_exec() {
  if (const char* exec_ns = std::getenv("QUILLMERE_BENCH_EXEC_NS")) {
    return now_ms(CLOCK_MONOTONIC) - std::strtod(exec_ns, nullptr) / 1e6;
  }
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // Field 22 (start time in ticks since boot) counts from after the name.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  double start_ms = std::strtod(field.c_str(), nullptr) * 1e3 / sysconf(_SC_CLK_TCK);
  return now_ms(CLOCK_BOOTTIME) - start_ms;
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer reported) {
  const char* title = webkit_web_view_get_title(view);
  if (*static_cast<bool*>(reported) || title == nullptr || std::strcmp(title, "ready") != 0) return;
  *static_cast<bool*>(reported) = true;
  std::printf("script-ms %.1f\n", ms_since_exec());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  static bool reported = false;
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &reported);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quillmere");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(view, kPage, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
