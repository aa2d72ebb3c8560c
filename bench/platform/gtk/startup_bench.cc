// Start-up time and idle memory of the release program beside a bare
// WebKitGTK window, both measured from outside by one method, so the
// release program needs nothing built in for the benchmark.
//
//   quillmere_startup_bench <runs> <quillmere> <bare window>
//
// Run it on an X display of its own (scripts/gui-session.sh). For each run:
//   exec -> mapped   its top-level window (found by _NET_WM_PID) is mapped;
//   exec -> painted  the window shows text: four or more colours among
//                    every 4th of its top 64 rows and every 16th below. Both pages are
//                    empty until their script writes into them, so this is
//                    the moment the page's script has run and its result is
//                    on screen. Checked every 10 ms; a check is kept
//                    light so the watcher does not slow what it watches.
//   CPU to painted   CPU time the process and every process it started
//                    (WebKit's network and web processes) had used when
//                    "painted" was seen: the work behind start-up, which
//                    other programs on a busy machine stretch far less than
//                    the wall-clock figures.
//   idle memory      RSS and PSS summed over the process and every process
//                    it started, read once the RSS total has stayed within
//                    1% for 2 s.
// The bare window also reports exec -> script from its own clock, which
// shows how much of "painted" is drawing rather than start-up. With
// QUILLMERE_BENCH_SNAPSHOTS=<folder>, the first painted frame of each run
// is saved there as painted-<n>.ppm.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

double now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e9 + now.tv_nsec;
}

void sleep_ms(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "startup bench: %s\n", message.c_str());
  std::exit(1);
}

struct RunFigures {
  double mapped_ms = -1;
  double painted_ms = -1;
  double cpu_ms = -1;  // process tree, exec -> painted
  double script_ms = -1;  // reported by the program itself; bare window only
  double rss_mib = -1;
  double pss_mib = -1;
  int processes = 0;
  double check_ms = -1;  // mean cost of one look at the window's pixels
};

// ---- the process tree ----

std::map<pid_t, pid_t> parents_of_all() {
  std::map<pid_t, pid_t> parents;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return parents;
  while (dirent* entry = readdir(proc)) {
    pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + after_name + 1, " %c %d", &state, &parent) != 2) continue;
    if (state == 'Z') continue;
    parents[pid] = parent;
  }
  closedir(proc);
  return parents;
}

// `root` and all its living descendants.
std::vector<pid_t> process_tree(pid_t root) {
  std::map<pid_t, pid_t> parents = parents_of_all();
  std::vector<pid_t> tree;
  if (parents.count(root)) tree.push_back(root);
  for (size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parents) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

// A "Key:   123 kB" figure from a /proc file, in KiB; 0 when absent.
long kib_field(const std::string& path, const std::string& key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  }
  return 0;
}

// CPU time used so far by `root` and its living descendants, in ms: the
// scheduler's nanosecond count where the kernel keeps it, else clock ticks.
double tree_cpu_ms(pid_t root) {
  double total = 0;
  for (pid_t pid : process_tree(root)) {
    std::string base = "/proc/" + std::to_string(pid);
    std::ifstream schedstat(base + "/schedstat");
    double on_cpu_ns = 0;
    if (schedstat >> on_cpu_ns) {
      total += on_cpu_ns / 1e6;
      continue;
    }
    std::ifstream stat(base + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    unsigned long user = 0, system = 0;
    // Fields 14 and 15 (utime, stime) follow the name and 11 others.
    if (std::sscanf(line.c_str() + after_name + 1,
                    " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                    &system) == 2) {
      total += (user + system) * 1e3 / sysconf(_SC_CLK_TCK);
    }
  }
  return total;
}

struct TreeMemory {
  long rss_kib = 0;
  long pss_kib = 0;
  int processes = 0;
};

TreeMemory tree_memory(pid_t root) {
  TreeMemory total;
  for (pid_t pid : process_tree(root)) {
    std::string base = "/proc/" + std::to_string(pid);
    total.rss_kib += kib_field(base + "/status", "VmRSS:");
    total.pss_kib += kib_field(base + "/smaps_rollup", "Pss:");
    ++total.processes;
  }
  return total;
}

bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t after_name = line.rfind(')');
  return after_name != std::string::npos && line.size() > after_name + 2 &&
         line[after_name + 2] != 'Z';
}

// ---- the window ----

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::optional<long> window_pid(Display* display, Window window) {
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &left, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<long> pid;
  if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
  XFree(data);
  return pid;
}

// Waits for a top-level window of `pid` to be mapped; None on timeout.
Window wait_for_mapped_window(Display* display, pid_t pid, double deadline_ns) {
  int fd = ConnectionNumber(display);
  while (now_ns() < deadline_ns) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      Window window = event.xmap.window;
      if (window_pid(display, window) == pid) return window;
    }
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, 5);
  }
  return None;
}

// True when the sampled pixels hold at least four colours. A window being
// mapped shows at most its unpainted background, the theme's and the web
// view's blank colours; a page with text on it shows many more.
bool window_shows_content(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  std::set<unsigned long> colours;
  auto sample = [&](int y, int rows) {
    XImage* image = XGetImage(display, window, 0, y, attributes.width, rows, AllPlanes, ZPixmap);
    if (image == nullptr) return;
    for (int row = 0; row < rows; ++row) {
      for (int x = 0; x < attributes.width; ++x) colours.insert(XGetPixel(image, x, row));
    }
    XDestroyImage(image);
  };
  // Both pages put their first text near the top: every 4th row there
  // crosses it; every 16th row below catches anything else.
  for (int y = 0; y < attributes.height && colours.size() < 4; y += y < 64 ? 4 : 16) {
    sample(y, 1);
  }
  return colours.size() >= 4;
}

// Writes the window as a binary PPM, to see what counted as painted.
void save_snapshot(Display* display, Window window, const std::string& path) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                static_cast<unsigned char>(pixel >> 8),
                                static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, out);
      }
    }
    std::fclose(out);
  }
  XDestroyImage(image);
}

// ---- one run ----

RunFigures run_once(Display* display, const std::string& program) {
  while (XPending(display)) {
    XEvent stale;
    XNextEvent(display, &stale);
  }
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) die("cannot make a pipe");

  double exec_ns = now_ns();
  pid_t pid = fork();
  if (pid < 0) die("cannot fork");
  if (pid == 0) {
    setenv("QUILLMERE_BENCH_EXEC_NS", std::to_string(static_cast<long long>(exec_ns)).c_str(), 1);
    dup2(output[1], STDOUT_FILENO);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);

  RunFigures figures;
  double deadline = exec_ns + 60e9;
  Window window = wait_for_mapped_window(display, pid, deadline);
  if (window == None) die(program + " showed no window within 60 s");
  figures.mapped_ms = (now_ns() - exec_ns) / 1e6;

  int checks = 0;
  double checking_ns = 0;
  while (now_ns() < deadline) {
    double before = now_ns();
    bool shown = window_shows_content(display, window);
    double after = now_ns();
    ++checks;
    checking_ns += after - before;
    if (shown) {
      figures.painted_ms = (after - exec_ns) / 1e6;
      figures.cpu_ms = tree_cpu_ms(pid);
      if (const char* folder = std::getenv("QUILLMERE_BENCH_SNAPSHOTS")) {
        static int taken = 0;
        save_snapshot(display, window,
                      std::string(folder) + "/painted-" + std::to_string(++taken) + ".ppm");
      }
      break;
    }
    sleep_ms(10);
  }
  figures.check_ms = checking_ns / checks / 1e6;
  if (figures.painted_ms < 0) die(program + " painted nothing within 60 s");

  // Idle: the RSS total stays within 1% over the last 2 s (8 samples).
  std::deque<TreeMemory> recent;
  double idle_deadline = now_ns() + 30e9;
  for (;;) {
    recent.push_back(tree_memory(pid));
    if (recent.size() > 8) recent.pop_front();
    if (recent.size() == 8) {
      auto [low, high] = std::minmax_element(
          recent.begin(), recent.end(),
          [](const TreeMemory& a, const TreeMemory& b) { return a.rss_kib < b.rss_kib; });
      if (high->rss_kib - low->rss_kib <= high->rss_kib / 100) break;
    }
    if (now_ns() > idle_deadline) {
      std::fprintf(stderr, "startup bench: %s never settled; taking its last figure\n",
                   program.c_str());
      break;
    }
    sleep_ms(250);
  }
  figures.rss_mib = recent.back().rss_kib / 1024.0;
  figures.pss_mib = recent.back().pss_kib / 1024.0;
  figures.processes = recent.back().processes;

  std::vector<pid_t> tree = process_tree(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  double gone_deadline = now_ns() + 10e9;
  for (pid_t other : tree) {
    while (other != pid && alive(other) && now_ns() < gone_deadline) sleep_ms(20);
    if (other != pid && alive(other)) kill(other, SIGKILL);
  }

  char buffer[4096];
  std::string said;
  fcntl(output[0], F_SETFL, O_NONBLOCK);
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(output[0]);
  if (size_t at = said.find("script-ms "); at != std::string::npos) {
    figures.script_ms = std::strtod(said.c_str() + at + 10, nullptr);
  }
  return figures;
}

// ---- the report ----

struct Spread {
  double median = -1, low = -1, high = -1;
};

Spread spread(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
               values.end());
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

template <typename Pick>
Spread spread_of(const std::vector<RunFigures>& runs, Pick pick) {
  std::vector<double> values;
  for (const RunFigures& run : runs) values.push_back(pick(run));
  return spread(values);
}

std::string shown(const Spread& s) {
  if (s.median < 0) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", s.median, s.low, s.high);
  return text;
}

void print_row(const char* what, const Spread& app, const Spread& bare) {
  char ratio[32] = "-";
  if (app.median > 0 && bare.median > 0)
    std::snprintf(ratio, sizeof ratio, "%.2fx", app.median / bare.median);
  std::printf("%-30s %-24s %-24s %s\n", what, shown(app).c_str(), shown(bare).c_str(), ratio);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) die("usage: quillmere_startup_bench <runs> <quillmere> <bare window>");
  int runs = std::max(1, std::atoi(argv[1]));
  std::string app_program = argv[2];
  std::string bare_program = argv[3];

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) die("cannot open the display; run under scripts/gui-session.sh");
  XSetErrorHandler(ignore_x_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

  // One unrecorded run each, so both start from warm file caches.
  run_once(display, app_program);
  run_once(display, bare_program);
  std::vector<RunFigures> app_runs, bare_runs;
  for (int i = 0; i < runs; ++i) {
    app_runs.push_back(run_once(display, app_program));
    bare_runs.push_back(run_once(display, bare_program));
    std::fprintf(stderr,
                 "run %d: quillmere painted %.0f ms, %.1f MiB RSS; bare painted %.0f ms, "
                 "%.1f MiB RSS\n",
                 i + 1, app_runs.back().painted_ms, app_runs.back().rss_mib,
                 bare_runs.back().painted_ms, bare_runs.back().rss_mib);
  }

  std::printf(
      "Start-up and idle memory, %d runs each, median (min-max); ratio = quillmere / bare\n", runs);
  std::printf("%-30s %-24s %-24s %s\n", "", "quillmere", "bare window", "ratio");
  print_row("exec -> window mapped, ms", spread_of(app_runs, [](auto& r) { return r.mapped_ms; }),
            spread_of(bare_runs, [](auto& r) { return r.mapped_ms; }));
  print_row("exec -> page painted, ms", spread_of(app_runs, [](auto& r) { return r.painted_ms; }),
            spread_of(bare_runs, [](auto& r) { return r.painted_ms; }));
  print_row("CPU to painted, all, ms",
            spread_of(app_runs, [](auto& r) { return r.cpu_ms; }),
            spread_of(bare_runs, [](auto& r) { return r.cpu_ms; }));
  print_row("idle RSS, process tree, MiB", spread_of(app_runs, [](auto& r) { return r.rss_mib; }),
            spread_of(bare_runs, [](auto& r) { return r.rss_mib; }));
  print_row("idle PSS, process tree, MiB", spread_of(app_runs, [](auto& r) { return r.pss_mib; }),
            spread_of(bare_runs, [](auto& r) { return r.pss_mib; }));
  print_row("processes in the tree",
            spread_of(app_runs, [](auto& r) { return double(r.processes); }),
            spread_of(bare_runs, [](auto& r) { return double(r.processes); }));
  std::printf("bare window, exec -> page script by its own clock, ms: %s\n",
              shown(spread_of(bare_runs, [](auto& r) { return r.script_ms; })).c_str());
  std::printf("one look at the window's pixels takes, ms: %s\n",
              shown(spread_of(app_runs, [](auto& r) { return r.check_ms; })).c_str());
  XCloseDisplay(display);
  return 0;
}
