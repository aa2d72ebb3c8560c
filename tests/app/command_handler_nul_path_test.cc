// Paths with a NUL character sent through the command handler to the real
// document commands, beside real files that the path would reach if it
// were cut at the NUL: every call is refused with the message for a bad
// path, and nothing is read or written.
#include "app/command_handler.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "documents/messages.h"
#include "../documents/test_support.h"

namespace quillmere::app {
namespace {

using nlohmann::json;
using namespace std::string_literals;
namespace doc_testing = documents::testing;

struct Case {
  const char* row;
  const char* command;
  std::string path;     // "" for none; the folder's path goes before it
  std::string picked;   // what the dialog answers, "" for a cancel
  const char* message;  // the rejection; null when the call asks the dialog instead
};

TEST(CommandHandlerNulPaths, RefusesEveryPathWithANul) {
  doc_testing::ScratchFolder folder;
  doc_testing::write_file(folder / "secret", "top secret");
  doc_testing::write_file(folder / "secret.conf", "password=1");
  doc_testing::write_file(folder / "victim.sh", "#!/bin/sh\n");
  const Case cases[] = {
      {"open: the dialog gives a NUL before .md", "open_document", "", "/secret\0.md"s,
       documents::kUnsupportedDocumentPath},
      {"open: a NUL after .md", "open_document", "", "/victim.sh.md\0"s,
       documents::kUnsupportedDocumentPath},
      // Never a path the window holds: the Save dialog asks, and is cancelled.
      {"save: a NUL in path", "save_document", "/victim.sh\0.md"s, "", nullptr},
      {"save: the dialog gives a NUL", "save_document", "", "/victim.sh\0.md"s,
       documents::kUnsupportedDocumentPath},
      {"image: a NUL before .png", "read_image_data", "/secret\0.png"s, "",
       documents::kImagePathNotAbsolute},
      {"image: a NUL after .conf", "read_image_data", "/secret.conf\0.png"s, "",
       documents::kImagePathNotAbsolute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    testing_support::ScriptedDialogs dialogs{
        c.picked.empty() ? std::optional<std::string>() : std::optional(folder.path() + c.picked)};
    json args = json::object();
    if (!c.path.empty()) args["path"] = folder.path() + c.path;
    if (std::string(c.command) == "save_document") args["text"] = "pwned";
    std::optional<Answer> answer =
        handle_command(c.command, args, dialogs, DocumentCommands::from_document_module());
    ASSERT_TRUE(answer);
    if (c.message == nullptr) {
      EXPECT_TRUE(answer->ok);
      EXPECT_EQ(answer->json, "null");
      EXPECT_EQ(dialogs.saves, 1);
      continue;
    }
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(json::parse(answer->json), json(c.message));
  }
  EXPECT_EQ(doc_testing::read_file(folder / "victim.sh"), "#!/bin/sh\n");
  EXPECT_EQ(doc_testing::names_in(folder.path()).size(), 3u);
}

}  // namespace
}  // namespace quillmere::app
