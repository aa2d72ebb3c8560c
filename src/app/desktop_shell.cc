/*
 * Settles what a shell needs before its toolkit starts: the first page, the trusted origin and
 * whether dialogs are on. It later gives the bridge its command set, adding a link opener where
 * the builder set none.
 */
#include "app/desktop_shell.h"

#include <memory>
#include <utility>

#include "app/navigation_policy.h"
#include "app/scheme_response.h"
#include "documents/commands.h"

namespace quillmere::app {

DocumentCommands ShellStart::bridge_commands(documents::HandToDesktop hand_over) const {
  DocumentCommands commands = *builder.commands();
  if (!commands.open_document_link) {
    // The opener shares the list the other commands use, so it also knows documents chosen after
    // this call.
    auto chosen = commands.chosen ? commands.chosen : std::make_shared<documents::ChosenDocuments>();
    commands.open_document_link = [chosen, hand_over = std::move(hand_over)](const std::string& path) {
      return documents::open_document_link(*chosen, path, hand_over);
    };
  }
  return commands;
}

Result<ShellStart> start_shell(ApplicationBuilder builder, StartupContext context,
                               bool from_dev_server) {
  // Checked first because windows.front() below is undefined on an empty list.
  if (context.config.windows.empty()) return fail("the configuration has no window");
  if (!builder.commands()) return fail("no command handler was installed");
  ShellStart start;
  if (from_dev_server) {
    start.start_url = context.config.dev_url;
    start.app_origin = std::string(origin_of(start.start_url));
  } else {
    start.start_url = std::string(kAppOrigin) + "/" + context.config.windows.front().page;
    start.app_origin = std::string(kAppOrigin);
  }
  for (const ServiceRegistration& service : builder.services()) {
    if (service.name == "dialog") start.dialogs_enabled = true;
  }
  // The moves come last, since the steps above still read both arguments.
  start.builder = std::move(builder);
  start.context = std::move(context);
  return start;
}

}  // namespace quillmere::app
