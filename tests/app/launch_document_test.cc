// The document named on the command line, with real files: it opens as Open
// opens a picked file, fails with Open's messages, and is handed over once.
#include "app/launch_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/command_handler.h"
#include "documents/messages.h"
#include "../documents/test_support.h"

namespace quillmere::app {
namespace {

using documents::DocumentRecord;
using documents::testing::ScratchFolder;
using documents::testing::write_file;

TEST(LaunchDocument, OpensOnceAsOpenWould) {
  ScratchFolder folder;
  write_file(folder / "a.md", "# 标题\n");
  write_file(folder / "utf16.TXT", std::string("\xFF\xFEh\0i\0", 6));
  write_file(folder / "picture.png", "x");
  struct Row {
    const char* row;
    std::optional<std::string> path;
    bool ok;
    const char* text_or_error;  // nullptr: no document
  };
  const Row rows[] = {
      {"no file named", std::nullopt, true, nullptr},
      {"UTF-8 document", folder / "a.md", true, "# 标题\n"},
      {"decoded by its byte-order mark", folder / "utf16.TXT", true, "hi"},
      {"not a document type", folder / "picture.png", false, documents::kUnsupportedDocumentPath},
      {"relative path", std::string("a.md"), false, documents::kUnsupportedDocumentPath},
      {"missing file", folder / "gone.md", false, "No such file or directory (os error 2)"},
  };
  for (const Row& row : rows) {
    TakeLaunchDocument take = take_launch_document_once(row.path);
    Result<std::optional<DocumentRecord>> first = take();
    ASSERT_EQ(first.has_value(), row.ok) << row.row;
    if (!row.ok) {
      EXPECT_EQ(first.error(), row.text_or_error) << row.row;
    } else if (row.text_or_error == nullptr) {
      EXPECT_FALSE(first.value()) << row.row;
    } else {
      ASSERT_TRUE(first.value()) << row.row;
      EXPECT_EQ(first.value()->path, *row.path) << row.row;
      EXPECT_EQ(first.value()->text, row.text_or_error) << row.row;
    }
    // Asked again, by the same page or a reloaded one: nothing.
    Result<std::optional<DocumentRecord>> again = take();
    ASSERT_TRUE(again) << row.row;
    EXPECT_FALSE(again.value()) << row.row;
  }
}

TEST(LaunchDocument, CopiesOfTheCommandsShareTheOneAnswer) {
  int opened = 0;
  TakeLaunchDocument take = take_launch_document_once(
      std::string("/x/a.md"), [&](const std::string& path) -> Result<std::optional<DocumentRecord>> {
        ++opened;
        return std::optional<DocumentRecord>(DocumentRecord{path, "t", "UTF-8"});
      });
  TakeLaunchDocument copy = take;
  ASSERT_TRUE(copy() && take());
  EXPECT_EQ(opened, 1);
}

TEST(LaunchDocument, CommandAnswersRecordThenNull) {
  ScratchFolder folder;
  write_file(folder / "a.md", "hi");
  // A dialog shown here would fail the command.
  testing_support::ScriptedDialogs dialogs(fail("no"));
  DocumentCommands commands = DocumentCommands::from_document_module(folder / "a.md");
  nlohmann::json none = nlohmann::json::object();
  std::optional<Answer> first = handle_command("take_launch_document", none, dialogs, commands);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->ok);
  EXPECT_EQ(first->json, "{\"path\":\"" + (folder / "a.md") +
                             "\",\"text\":\"hi\",\"encoding\":\"UTF-8\"}");
  std::optional<Answer> second = handle_command("take_launch_document", none, dialogs, commands);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->ok);
  EXPECT_EQ(second->json, "null");

  DocumentCommands missing = DocumentCommands::from_document_module(folder / "gone.txt");
  std::optional<Answer> failed = handle_command("take_launch_document", none, dialogs, missing);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->json, "\"No such file or directory (os error 2)\"");

  // A command set built without a launch document answers null.
  DocumentCommands bare;
  std::optional<Answer> bare_answer = handle_command("take_launch_document", none, dialogs, bare);
  ASSERT_TRUE(bare_answer);
  EXPECT_EQ(bare_answer->json, "null");
}

}  // namespace
}  // namespace quillmere::app
