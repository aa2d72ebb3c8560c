/*
 * Both public entries lead to start(), which leaves the process in one of two ways: fail_startup()
 * before the event loop runs, or std::exit with the loop's status after it.
 */
#include "app/run_application.h"

#include <cstdio>
#include <cstdlib>

#include "app/application_builder.h"
#include "app/startup_context.h"
#include "platform/gtk/shell.h"

namespace quillmere::app {

namespace {

constexpr int kStartupFailed = 101;

[[noreturn]] void fail_startup(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers and need not flush streams, hence the fflush
  // before it.
  std::_Exit(kStartupFailed);
}

[[noreturn]] void start(gtk::ShellOptions options) {
  ApplicationBuilder builder;
  builder.add_service(gtk::file_dialog_service());
  builder.set_command_handler(DocumentCommands::from_document_module());

  std::optional<Result<StartupContext>> context =
      build_startup_context_on_own_thread(embedded_page_assets());
  if (!context) fail_startup("unable to create thread with 8MiB stack");
  // The outer optional is empty when no thread ran, the inner Result when the build failed. The
  // order matters, since this test dereferences the optional.
  if (!*context) fail_startup("the generated start-up context failed during its creation: " +
                              context->error());

  Result<std::unique_ptr<gtk::Application>> application =
      gtk::build_application(std::move(builder), std::move(*context).value(), options);
  if (!application) fail_startup("error while running application: " + application.error());
  int status = application.value()->run();
  // std::exit does not unwind this frame, so `application` is not destroyed here.
  std::exit(status);
}

}  // namespace

void run_application() { start(gtk::ShellOptions{}); }

#ifdef QUILLMERE_AUTOMATION
void run_application(bool automation) { start(gtk::ShellOptions{automation}); }
#endif

}  // namespace quillmere::app
