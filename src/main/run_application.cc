#include "main/run_application.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/application_builder.h"
#include "app/command_line.h"
#include "app/desktop_shell.h"
#ifndef _WIN32
#include "app/document_session.h"
#endif
#include "app/startup_context.h"
#include "bridge/scripts.h"
#ifdef _WIN32
#include "system/path_text.h"
#endif

namespace quillmere::main {

namespace {

constexpr int kStartupFailed = 101;

[[noreturn]] void fail_startup(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kStartupFailed);
}

#ifdef QUILLMERE_AUTOMATION
constexpr bool kAutomationAllowed = true;
#else
constexpr bool kAutomationAllowed = false;
#endif

// What --version and --help print comes from the compiled-in identity.
[[noreturn]] void print_and_exit(app::CommandLine::Action action) {
  Result<app::AppConfig> config = app::parse_configuration(app::compiled_configuration());
  if (!config) fail_startup("the compiled-in configuration is damaged: " + config.error());
  const app::PackageInfo& package = config.value().package;
  std::string text = action == app::CommandLine::Action::show_version
                         ? app::version_line(package.product_name, package.version) + "\n"
                         : app::usage_text(package.product_name, package.description);
  std::fputs(text.c_str(), stdout);
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

// A relative file is taken from the folder the program was started in.
std::optional<std::string> launch_path(const std::optional<std::string>& file) {
  if (!file) return std::nullopt;
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  // Without a current folder a relative name stays relative, and Open's
  // path rules refuse it with their usual message.
  if (error) return file;
#ifdef _WIN32
  const std::wstring& folder = here.native();
  return app::absolute_path(*file,
                            system::path_text_from_utf16(std::u16string_view(
                                reinterpret_cast<const char16_t*>(folder.data()), folder.size())));
#else
  return app::absolute_path(*file, here.native());
#endif
}

#ifndef _WIN32
// The drafts of this user's unsaved work, opened once the window is up. A
// file named at start is what the user asked for: the drafts wait for a
// start without one.
std::shared_ptr<app::DocumentSession> open_document_session(bool given_a_file) {
  auto open_store = []() -> Result<std::unique_ptr<documents::DraftStore>> {
    std::optional<std::string> folder = documents::draft_folder(std::getenv);
    if (!folder) return fail("no state folder (HOME is not set)");
    return documents::DraftStore::open(*folder);
  };
  return std::make_shared<app::DocumentSession>(open_store, !given_a_file);
}
#endif

[[noreturn]] void start(app::ShellOptions options, std::optional<std::string> launch_file) {
  app::ApplicationBuilder builder;
  builder.add_service(bridge::file_dialog_service());
#ifndef _WIN32
  std::shared_ptr<app::DocumentSession> session = open_document_session(launch_file.has_value());
  builder.set_command_handler(
      session->wrap(app::DocumentCommands::from_document_module(std::move(launch_file))));
  builder.set_document_session(session);
#else
  // Drafts rest on the POSIX draft store; Windows keeps none yet.
  builder.set_command_handler(app::DocumentCommands::from_document_module(std::move(launch_file)));
#endif

  std::optional<Result<app::StartupContext>> context =
      app::build_startup_context_on_own_thread(app::embedded_page_assets());
  if (!context) fail_startup("unable to create thread with 8MiB stack");
  if (!*context) fail_startup("the generated start-up context failed during its creation: " +
                              context->error());

  Result<std::unique_ptr<app::DesktopShell>> application =
      app::build_application(std::move(builder), std::move(*context).value(), options);
  if (!application) fail_startup("error while running application: " + application.error());
  int status = application.value()->run();
#ifndef _WIN32
  session->finish();
#endif
  std::exit(status);
}

}  // namespace

void run_application(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  app::CommandLine line = app::parse_command_line(arguments, kAutomationAllowed);
  switch (line.action) {
    case app::CommandLine::Action::refuse:
      std::fprintf(stderr, "quillmere: %s\nTry 'quillmere --help' for more information.\n",
                   line.error.c_str());
      std::exit(app::kUsageError);
    case app::CommandLine::Action::show_version:
    case app::CommandLine::Action::show_help:
      print_and_exit(line.action);
    case app::CommandLine::Action::run:
      break;
  }
  start(app::ShellOptions{line.automation}, launch_path(line.file));
}

}  // namespace quillmere::main
