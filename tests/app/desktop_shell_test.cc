// The start-up every desktop shell shares: what it refuses to start from,
// the page's address and origin, whether the dialog service is there, and
// the commands its bridge gets.
#include "app/desktop_shell.h"

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documents/messages.h"
#include "../documents/test_support.h"

namespace quillmere::app {
namespace {

namespace doc_testing = documents::testing;

StartupContext context_with_window(std::string dev_url = "") {
  StartupContext context;
  WindowConfig window;
  window.label = "main";
  window.page = "index.html";
  context.config.windows.push_back(window);
  context.config.dev_url = std::move(dev_url);
  return context;
}

// The bridge's commands of `start`, with the desktop's handler noting in
// `handed` what it was given.
DocumentCommands bridge_commands_of(const ShellStart& start, std::vector<std::string>& handed) {
  return start.bridge_commands([&handed](const std::string& path) {
    handed.push_back(path);
    return ok();
  });
}

ApplicationBuilder builder_with(DocumentCommands commands) {
  ApplicationBuilder builder;
  builder.set_command_handler(std::move(commands));
  return builder;
}

TEST(StartShell, RefusesWithoutAWindowOrACommandHandler) {
  Result<ShellStart> no_window = start_shell(builder_with({}), StartupContext{});
  ASSERT_FALSE(no_window);
  EXPECT_EQ(no_window.error(), "the configuration has no window");
  Result<ShellStart> no_handler = start_shell(ApplicationBuilder{}, context_with_window());
  ASSERT_FALSE(no_handler);
  EXPECT_EQ(no_handler.error(), "no command handler was installed");
}

TEST(StartShell, ThePageComesFromTheAppsOriginOrTheDevelopmentServer) {
  const struct {
    const char* row;
    bool from_dev_server;
    const char* start_url;
    const char* app_origin;
  } rows[] = {
      {"embedded page", false, "quillmere://localhost/index.html", "quillmere://localhost"},
      {"development server", true, "http://127.0.0.1:5173/?x=1", "http://127.0.0.1:5173"},
  };
  for (const auto& row : rows) {
    Result<ShellStart> start = start_shell(builder_with({}),
                                           context_with_window("http://127.0.0.1:5173/?x=1"),
                                           row.from_dev_server);
    ASSERT_TRUE(start) << row.row;
    EXPECT_EQ(start.value().start_url, row.start_url) << row.row;
    EXPECT_EQ(start.value().app_origin, row.app_origin) << row.row;
    EXPECT_EQ(start.value().context.config.windows.front().label, "main") << row.row;
  }
}

TEST(StartShell, TheDialogServiceIsThereWhenRegistered) {
  const struct {
    const char* row;
    std::vector<std::string> services;
    bool enabled;
  } rows[] = {
      {"none", {}, false},
      {"dialog", {"dialog"}, true},
      {"others", {"tray", "clipboard"}, false},
      {"among others", {"tray", "dialog"}, true},
  };
  for (const auto& row : rows) {
    ApplicationBuilder builder = builder_with({});
    for (const std::string& name : row.services) builder.add_service({name, ""});
    Result<ShellStart> start = start_shell(std::move(builder), context_with_window());
    ASSERT_TRUE(start) << row.row;
    EXPECT_EQ(start.value().dialogs_enabled, row.enabled) << row.row;
    EXPECT_EQ(start.value().builder.services().size(), row.services.size()) << row.row;
  }
}

TEST(ShellStart, KeepsTheBuildersOwnWayToOpenALink) {
  DocumentCommands commands;
  commands.open_document_link = [](const std::string& path) -> Status {
    return fail("builder's own: " + path);
  };
  Result<ShellStart> start = start_shell(builder_with(commands), context_with_window());
  ASSERT_TRUE(start);
  std::vector<std::string> handed;
  DocumentCommands bridge = bridge_commands_of(start.value(), handed);
  Status opened = bridge.open_document_link("/d/a.md");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "builder's own: /d/a.md");
  EXPECT_TRUE(handed.empty());
}

TEST(ShellStart, OpensALinkNearTheChosenDocumentsThroughTheDesktop) {
  doc_testing::ScratchFolder folder;
  const std::string real = folder / "caf\xE9";  // not UTF-8: the page sees U+FFFD
  ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
  doc_testing::write_file(real + "/a.md", "[b](b.md)");
  doc_testing::write_file(real + "/b.md", "b");
  doc_testing::write_file(real + "/c.png", "c");

  DocumentCommands commands;
  commands.chosen = std::make_shared<documents::ChosenDocuments>();
  std::string page_text = commands.chosen->add(real + "/a.md");
  std::string page_folder = page_text.substr(0, page_text.rfind('/'));
  Result<ShellStart> start = start_shell(builder_with(commands), context_with_window());
  ASSERT_TRUE(start);
  std::vector<std::string> handed;
  DocumentCommands bridge = bridge_commands_of(start.value(), handed);
  ASSERT_TRUE(bridge.open_document_link);

  EXPECT_TRUE(bridge.open_document_link(page_folder + "/b.md"));
  Status picture = bridge.open_document_link(page_folder + "/c.png");
  ASSERT_FALSE(picture);
  EXPECT_EQ(picture.error(), documents::kUnsupportedDocumentPath);
  EXPECT_EQ(handed, std::vector<std::string>{real + "/b.md"});

  // Without chosen documents of its own, a link is taken as it is.
  Result<ShellStart> bare = start_shell(builder_with({}), context_with_window());
  ASSERT_TRUE(bare);
  handed.clear();
  DocumentCommands bare_bridge = bridge_commands_of(bare.value(), handed);
  EXPECT_TRUE(bare_bridge.open_document_link(real + "/b.md"));
  EXPECT_EQ(handed, std::vector<std::string>{real + "/b.md"});
}

}  // namespace
}  // namespace quillmere::app
