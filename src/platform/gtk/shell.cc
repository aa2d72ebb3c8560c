// The desktop shell on GTK 3 and WebKitGTK (app/desktop_shell.h).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "app/context_menu_policy.h"
#include "app/desktop_shell.h"
#include "app/document_session.h"
#include "app/navigation_policy.h"
#include "app/scheme_response.h"
#include "platform/gtk/asset_scheme.h"
#include "platform/gtk/bridge/extension.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_file_dialogs.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/bridge/host_bridge.h"

namespace quillmere::gtk {

namespace {

// The shell and its state, from start-up until the process ends.
struct State final : app::ShellStart, app::DesktopShell {
  State(app::ShellStart start, app::ShellOptions options)
      : ShellStart(std::move(start)), options(options) {}
  int run() override;

  app::ShellOptions options;
  std::string page_uri;  // the page shown, once its first load is committed
  GtkFileDialogs dialogs;
  std::unique_ptr<GtkServiceCommands> services;
  std::unique_ptr<bridge::Bridge> bridge;
  WebKitWebContext* web_context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  int exit_status = 0;
  // Drafts and the document's file (document_session.h); may be null.
  std::shared_ptr<app::DocumentSession> session;
  GFileMonitor* monitor = nullptr;
  guint unresponsive_timer = 0;
  bool closing = false;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  app::NavigationRequest request;
  request.uri = uri ? uri : "";
  request.page_uri = state->page_uri;
  request.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  request.user_link = request.new_window || webkit_navigation_action_get_navigation_type(action) ==
                                                WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  switch (app::decide_navigation(request, state->app_origin)) {
    case app::NavigationVerdict::allow:
      webkit_policy_decision_use(decision);
      return TRUE;
    case app::NavigationVerdict::hand_to_system:
      gtk_show_uri_on_window(GTK_WINDOW(state->window), app::link_for_system(uri).c_str(),
                             GDK_CURRENT_TIME, nullptr);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case app::NavigationVerdict::ignore:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && state->page_uri.empty()) {
    const char* uri = webkit_web_view_get_uri(view);
    if (uri != nullptr) state->page_uri = uri;
  }
}

// The web view's name for a menu item's action ("reload"), or the
// separator mark.
std::string menu_action_name(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return app::kMenuSeparator;
  static GEnumClass* actions =
      static_cast<GEnumClass*>(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION));
  GEnumValue* value = g_enum_get_value(actions, webkit_context_menu_item_get_stock_action(item));
  return value != nullptr ? value->value_nick : "";
}

// Drops every item that would leave or replace the page; shows no menu
// when nothing is left.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult*, gpointer) {
  std::vector<WebKitContextMenuItem*> items;
  std::vector<std::string> actions;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    items.push_back(item);
    actions.push_back(menu_action_name(item));
  }
  std::vector<bool> kept = app::kept_context_menu_items(actions);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!kept[i]) webkit_context_menu_remove(menu, items[i]);
  }
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

GdkPixbuf* icon_pixbuf(const app::IconPixels& pixels) {
  auto* copy = static_cast<guchar*>(g_memdup2(pixels.data(), pixels.size()));
  return gdk_pixbuf_new_from_data(copy, GDK_COLORSPACE_RGB, TRUE, 8, app::kIconSize,
                                  app::kIconSize, app::kIconSize * 4,
                                  [](guchar* owned, gpointer) { g_free(owned); }, nullptr);
}

bool create_window(State& state);

// ---- drafts, closing, the file on disk, a failed page ----

gboolean on_draft_tick(gpointer data) {
  auto* state = static_cast<State*>(data);
  state->session->write_if_due(app::Clock::now());
  return G_SOURCE_CONTINUE;
}

// How long closing waits for the page's last changes: a page that does not
// answer by then leaves the draft as last received, at most a moment old.
constexpr gint64 kCloseWaitUs = 1500 * 1000;

void on_flushed(GObject* view, GAsyncResult* result, gpointer data) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value) g_object_unref(value);
  *static_cast<bool*>(data) = true;
}

// Closing never asks and never loses: the page hands over its last changes
// (briefly waited for), the draft is written, and the window goes.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->closing || !state->session) return FALSE;
  state->closing = true;
  auto* done = new bool(false);
  webkit_web_view_call_async_javascript_function(
      state->view, "if (window.quillmereFlushDraft) await window.quillmereFlushDraft();", -1,
      nullptr, nullptr, nullptr, nullptr, on_flushed, done);
  gint64 until = g_get_monotonic_time() + kCloseWaitUs;
  while (!*done && g_get_monotonic_time() < until) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  // `done` is left to the callback when the page never answered.
  if (*done) delete done;
  state->session->write_now_and_wait();
  return FALSE;
}

void tell_page(State& state, const char* change) {
  std::string script =
      std::string("window.dispatchEvent(new CustomEvent('quillmere-disk-change', {detail: '") +
      change + "'}));";
  webkit_web_view_evaluate_javascript(state.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void on_file_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED || event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT) return;
  switch (state->session->disk_change()) {
    case documents::DiskChange::none: return;
    case documents::DiskChange::changed: tell_page(*state, "changed"); return;
    case documents::DiskChange::removed: tell_page(*state, "removed"); return;
  }
}

void watch_file(State& state, const std::optional<std::string>& path) {
  if (state.monitor) {
    g_file_monitor_cancel(state.monitor);
    g_object_unref(state.monitor);
    state.monitor = nullptr;
  }
  if (!path) return;
  GFile* file = g_file_new_for_path(path->c_str());
  state.monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  g_object_unref(file);
  if (state.monitor) g_signal_connect(state.monitor, "changed", G_CALLBACK(on_file_changed), &state);
}

// The page's process ended (a crash, the kernel, or ended below): load the
// page again; it asks for its document back (take_draft).
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->closing) return;
  if (state->session) state->session->page_lost();
  // The page starts again from its own address, as at start: the one load
  // the navigation rules let through is the first.
  state->page_uri.clear();
  webkit_web_view_load_uri(view, state->start_url.c_str());
}

// A page that stops answering for this long is ended and loaded again.
constexpr guint kUnresponsiveLimitMs = 10000;

gboolean end_unresponsive_page(gpointer data) {
  auto* state = static_cast<State*>(data);
  state->unresponsive_timer = 0;
  if (!webkit_web_view_get_is_web_process_responsive(state->view)) {
    webkit_web_view_terminate_web_process(state->view);
  }
  return G_SOURCE_REMOVE;
}

void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* state = static_cast<State*>(data);
  bool responsive = webkit_web_view_get_is_web_process_responsive(view);
  if (responsive && state->unresponsive_timer) {
    g_source_remove(state->unresponsive_timer);
    state->unresponsive_timer = 0;
  } else if (!responsive && !state->unresponsive_timer) {
    state->unresponsive_timer = g_timeout_add(kUnresponsiveLimitMs, end_unresponsive_page, state);
  }
}

#ifdef QUILLMERE_AUTOMATION
WebKitWebView* on_automation_wants_view(WebKitAutomationSession*, gpointer data) {
  auto* state = static_cast<State*>(data);
  // The driver may ask before the loop has created the window.
  if (state->view == nullptr) create_window(*state);
  return state->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* state = static_cast<State*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, state->context.package.package_name.c_str());
  webkit_application_info_set_version(info, 0, 1, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_wants_view), state);
}
#endif

// Creates the configured window with its web view on the start page.
bool create_window(State& state) {
  const app::WindowConfig& config = state.context.config.windows.front();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  state.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                            "web-context", state.web_context,
                                            "user-content-manager", content,
                                            "is-controlled-by-automation",
                                            state.options.automation ? TRUE : FALSE,
                                            nullptr));
  // A page of text gains nothing from GPU layers. Drawn without them, the
  // window paints its first frame sooner, keeps about 80 MiB less and
  // places a long preview faster (measured in the start-up and preview
  // benchmarks).
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(state.view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  std::vector<std::string> page_scripts;
  for (const app::ServiceRegistration& service : state.builder.services()) {
    if (!service.page_script.empty()) page_scripts.push_back(service.page_script);
  }
  install_host_bridge(content, state.view, *state.bridge,
                      HostBridgeSetup{state.app_origin, config.label, std::move(page_scripts)});
  g_object_unref(content);
  g_signal_connect(state.view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(state.view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(state.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(state.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &state);
  g_signal_connect(state.view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed),
                   &state);

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  state.window = GTK_WIDGET(window);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorated);
  gtk_window_set_deletable(window, config.closable);
  if (config.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // Installed, the icon theme holds every size; from the build folder only
  // the built-in 16 x 16 pixels are at hand.
  if (!gtk_icon_theme_has_icon(gtk_icon_theme_get_default(),
                               state.context.package.identifier.c_str())) {
    GdkPixbuf* icon = icon_pixbuf(state.context.icon);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
  gtk_widget_set_size_request(GTK_WIDGET(state.view), config.min_width, config.min_height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state.view));

  state.dialogs.set_parent(window);
  state.services->set_window(window);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &state);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The driver closes its browsing context through the view.
  g_signal_connect_swapped(state.view, "close", G_CALLBACK(gtk_widget_destroy), window);

  // The drafts open once there is a window to show them in.
  if (state.session) state.session->open_drafts();
  webkit_web_view_load_uri(state.view, state.start_url.c_str());
  if (config.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    if (config.focused) gtk_window_present(window);
  }
  gtk_widget_grab_focus(GTK_WIDGET(state.view));
  return true;
}

gboolean create_windows_when_ready(gpointer data) {
  auto* state = static_cast<State*>(data);
  if (state->view == nullptr && !create_window(*state)) {
    state->exit_status = 101;
    gtk_main_quit();
  }
  return G_SOURCE_REMOVE;
}

int State::run() {
  g_idle_add(create_windows_when_ready, this);
  gtk_main();
  return exit_status;
}

#ifdef QUILLMERE_DEV_SERVER
constexpr bool kFromDevServer = true;
#else
constexpr bool kFromDevServer = false;
#endif

}  // namespace
}  // namespace quillmere::gtk

// The program's shell (app/desktop_shell.h) is this one on GTK.
auto quillmere::app::build_application(ApplicationBuilder builder, StartupContext context,
                                       ShellOptions options) -> Result<std::unique_ptr<DesktopShell>> {
  using namespace gtk;
  Result<ShellStart> start = start_shell(std::move(builder), std::move(context), kFromDevServer);
  if (!start) return fail(start.error());
  const PackageInfo& package = start.value().context.package;
  // The application id names the window's class (X11 WM_CLASS, Wayland
  // app id), so the desktop pairs the window with its launcher and icon.
  // GTK's start-up sets the class to the name with a capital first letter,
  // so the class is set after it.
  g_set_prgname(package.identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
  gdk_set_program_class(package.identifier.c_str());
  g_set_application_name(package.product_name.c_str());
  gtk_window_set_default_icon_name(package.identifier.c_str());

  auto state = std::make_unique<State>(std::move(start).value(), options);
  state->session = state->builder.document_session();
  if (state->session) {
    State* shell = state.get();
    state->session->on_watched_path([shell](const std::optional<std::string>& path) { watch_file(*shell, path); });
    g_timeout_add(250, on_draft_tick, state.get());
  }
  state->services = std::make_unique<GtkServiceCommands>(state->dialogs, state->dialogs_enabled);
  State* shell = state.get();
  state->bridge = std::make_unique<bridge::Bridge>(
      state->context.access, state->dialogs, *state->services,
      state->bridge_commands([shell](const std::string& file) {
        return show_file_on_desktop(GTK_WINDOW(shell->window), file);
      }));

  // Ephemeral: the app stores nothing in a web profile.
  state->web_context = webkit_web_context_new_ephemeral();
  if (options.automation) {
#ifdef QUILLMERE_AUTOMATION
    webkit_web_context_set_automation_allowed(state->web_context, TRUE);
    g_signal_connect(state->web_context, "automation-started", G_CALLBACK(on_automation_started),
                     state.get());
#endif
  }
  load_bridge_extension(state->web_context, bridge_extension_directory(), state->app_origin);
  register_asset_scheme(state->web_context, state->context.assets,
                        state->context.config.content_security_policy);
  return std::unique_ptr<DesktopShell>(std::move(state));
}

