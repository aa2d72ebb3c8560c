// The command handler, table-driven, without a window: dispatch, argument
// kinds and order, encodings of success and failure.
#include "app/command_handler.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <new>

#include "support/stand_ins.h"

namespace quillmere::app {
namespace {

using nlohmann::json;
using documents::DocumentRecord;

using testing_support::NoDialogs;

// Command bodies that record what they were given and answer as told.
struct Recorder {
  // Stays empty until a body runs, so an empty value proves that a call was turned away before
  // reaching any command.
  std::string called;
  // Optional because a save may come without a path. The image and link bodies store theirs here
  // too.
  std::optional<std::string> path;
  std::string text;

  // The bodies are given by position: open, save, image, link. They write through this recorder,
  // so it has to be alive whenever one of them is called.
  DocumentCommands commands() {
    return DocumentCommands{
        [this](system::FileDialogs&) -> Result<std::optional<DocumentRecord>> {
          called = "open";
          return std::optional<DocumentRecord>(DocumentRecord{"/tmp/a.md", "# hi\n", "UTF-8"});
        },
        [this](system::FileDialogs&, const std::optional<std::string>& p,
               std::string t) -> Result<std::optional<DocumentRecord>> {
          called = "save";
          path = p;
          text = t;
          // The text doubles as the script: "cancel" acts as a user closing the dialog, "fail" as
          // a command error, and anything else is saved.
          if (t == "cancel") return std::optional<DocumentRecord>();
          if (t == "fail") return fail("文件必须是 .md、.markdown 或 .txt");
          // "/picked.md" stands for a dialog's choice. Seeing it in an answer shows that the body
          // received no path, which is how the table tells an absent or null path from a given
          // one.
          return std::optional<DocumentRecord>(DocumentRecord{p.value_or("/picked.md"), t, "UTF-8"});
        },
        [this](const std::string& p) -> Result<std::string> {
          called = "image";
          path = p;
          if (p == "/missing.png") return fail("图片不存在");
          return std::string("data:image/png;base64,AAAA");
        },
        [this](const std::string& p) -> Status {
          called = "link";
          path = p;
          if (p == "/gone.md") return fail("No such file or directory (os error 2)");
          // Success without a value; the handler writes it as JSON null.
          return ok();
        }};
  }
};

// One call and what must come of it. When handled is false there is no answer, so ok and answer
// are not looked at, but called still is.
struct Case {
  const char* row;
  const char* name;
  const char* args;           // JSON
  bool handled;
  bool ok;
  // The substring is for rejections of bad arguments. Where called names a body, the message must
  // match exactly.
  const char* answer;         // exact JSON text of the value, or a substring for rejections
  const char* called;         // which body ran, "" for none
};

// Arguments are checked before any body runs, so the argument rejections have an empty last
// column. Path is checked before text: {"path":1} lacks text as well, yet the message names path.
// Null is fine for the save path, which is optional, and a wrong type for the save text and the
// image path. Unknown members are ignored. Command names must match byte for byte, and a prefix or
// another letter case counts as not handled, which is different from a rejection.
const Case kCases[] = {
    {"open with no members", "open_document", "{}", true, true,
     R"({"path":"/tmp/a.md","text":"# hi\n","encoding":"UTF-8"})", "open"},
    {"open ignores members", "open_document", R"({"path":3,"x":[1]})", true, true,
     R"({"path":"/tmp/a.md","text":"# hi\n","encoding":"UTF-8"})", "open"},
    {"save with a path", "save_document", R"({"path":"/d/n.md","text":"x"})", true, true,
     R"({"path":"/d/n.md","text":"x","encoding":"UTF-8"})", "save"},
    {"save with path null", "save_document", R"({"path":null,"text":"x"})", true, true,
     R"({"path":"/picked.md","text":"x","encoding":"UTF-8"})", "save"},
    {"save with path absent", "save_document", R"({"text":"x"})", true, true,
     R"({"path":"/picked.md","text":"x","encoding":"UTF-8"})", "save"},
    {"save cancelled gives null", "save_document", R"({"text":"cancel"})", true, true, "null", "save"},
    {"save failure is a plain string", "save_document", R"({"text":"fail"})", true, false,
     "文件必须是 .md、.markdown 或 .txt", "save"},
    {"save ignores extra members", "save_document", R"({"text":"x","extra":true})", true, true,
     R"({"path":"/picked.md","text":"x","encoding":"UTF-8"})", "save"},
    {"save path number names path before missing text", "save_document", R"({"path":1})", true,
     false, "`path` for command `save_document`: invalid type: integer", ""},
    {"save without text names text", "save_document", R"({"path":"/a.md"})", true, false,
     "`text` for command `save_document`: missing required key text", ""},
    {"save text null is a wrong type", "save_document", R"({"text":null})", true, false,
     "`text` for command `save_document`: invalid type: null", ""},
    {"image as a JSON string", "read_image_data", R"({"path":"/p.png"})", true, true,
     R"("data:image/png;base64,AAAA")", "image"},
    {"image failure", "read_image_data", R"({"path":"/missing.png"})", true, false,
     "图片不存在", "image"},
    {"image path null is a wrong type", "read_image_data", R"({"path":null})", true, false,
     "`path` for command `read_image_data`: invalid type: null", ""},
    {"image path missing", "read_image_data", "{}", true, false,
     "`path` for command `read_image_data`: missing required key path", ""},
    {"image path an object", "read_image_data", R"({"path":{}})", true, false,
     "invalid type: map", ""},
    {"link handed over gives null", "open_document_link", R"({"path":"/d/next.md"})", true, true,
     "null", "link"},
    {"link refused", "open_document_link", R"({"path":"/gone.md"})", true, false,
     "No such file or directory (os error 2)", "link"},
    {"link path missing", "open_document_link", "{}", true, false,
     "`path` for command `open_document_link`: missing required key path", ""},
    {"args not an object", "read_image_data", "[]", true, false, "expected a map", ""},
    {"args null", "save_document", "null", true, false, "expected a map", ""},
    {"letter case differs", "Open_document", "{}", false, false, "", ""},
    {"upper case", "READ_IMAGE_DATA", "{}", false, false, "", ""},
    {"same length other bytes", "open_documenT", "{}", false, false, "", ""},
    {"prefix", "open", "{}", false, false, "", ""},
    {"empty name", "", "{}", false, false, "", ""},
};

TEST(CommandHandler, AnswersEachCallAsTheTableSays) {
  NoDialogs dialogs;
  for (const Case& c : kCases) {
    // A fresh recorder for each row, or a body run by an earlier row would still show in called.
    Recorder recorder;
    DocumentCommands commands = recorder.commands();
    std::optional<Answer> answer = handle_command(c.name, json::parse(c.args), dialogs, commands);
    // Stops the test on a mismatch, since the lines below read the answer.
    ASSERT_EQ(answer.has_value(), c.handled) << c.row;
    // Checked before unhandled rows are skipped, so those rows also prove that no body ran.
    EXPECT_EQ(recorder.called, c.called) << c.row;
    if (!answer) continue;
    EXPECT_EQ(answer->ok, c.ok) << c.row;
    if (c.ok) {
      // Compared as text, not as parsed JSON, so the order of members and the lack of spaces are
      // part of what is checked.
      EXPECT_EQ(answer->json, c.answer) << c.row;
    } else {
      // A rejection is a JSON string. Parsing removes the quotes and escapes, so the table can
      // hold the plain message.
      json value = json::parse(answer->json);
      ASSERT_TRUE(value.is_string()) << c.row << ": rejections are plain strings";
      EXPECT_NE(value.get<std::string>().find(c.answer), std::string::npos)
          << c.row << ": " << answer->json;
      // A failed command rejects with exactly its own message.
      if (*c.called) EXPECT_EQ(value.get<std::string>(), c.answer) << c.row;
    }
  }
}

TEST(CommandHandler, PassesArgumentsInParameterOrder) {
  NoDialogs dialogs;
  Recorder recorder;
  DocumentCommands commands = recorder.commands();
  // The JSON names text first, while the save body takes the path first. Both are strings, so a
  // handler that went by position would swap them without a type error; they have to be found by
  // name.
  ASSERT_TRUE(handle_command("save_document", json::parse(R"({"text":"body","path":"/x/y.md"})"),
                             dialogs, commands));
  EXPECT_EQ(recorder.path, std::optional<std::string>("/x/y.md"));
  EXPECT_EQ(recorder.text, "body");
}

TEST(CommandHandler, TurnsAnEscapedExceptionIntoARejection) {
  NoDialogs dialogs;
  DocumentCommands commands = Recorder().commands();
  // An exception takes the place of a returned failure here. handle_command must catch it and
  // answer with a string, or the caller would get no answer to pass on.
  commands.read_image_data = [](const std::string&) -> Result<std::string> {
    throw std::bad_alloc();
  };
  std::optional<Answer> answer =
      handle_command("read_image_data", json::parse(R"({"path":"/big.png"})"), dialogs, commands);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_TRUE(json::parse(answer->json).is_string());
}

TEST(CommandHandler, RealCommandsAnswerWithAString) {
  // Whatever the document module answers for a file that is not there, the
  // page gets a settled promise whose value is a string.
  NoDialogs dialogs;
  // Uses the real document module instead of the recorder. The test checks just the shape of the
  // failure, so the module's wording can change without breaking it.
  std::optional<Answer> answer =
      handle_command("read_image_data", json::parse(R"({"path":"/no/such/image.png"})"), dialogs,
                     DocumentCommands::from_document_module());
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_TRUE(json::parse(answer->json).is_string());
}

TEST(CommandHandler, LinksAreNotOfferedWithoutADesktop) {
  NoDialogs dialogs;
  DocumentCommands commands = Recorder().commands();
  // An empty function means the command is not available. The handler must test for it before
  // calling, and it reports the call as not handled, the same result as for an unknown name,
  // although the arguments are valid.
  commands.open_document_link = nullptr;
  EXPECT_FALSE(handle_command("open_document_link", json::parse(R"({"path":"/d/a.md"})"), dialogs,
                              commands));
}

TEST(CommandHandler, ADamagedDocumentSaysHowManyPlacesCouldNotBeDecoded) {
  NoDialogs dialogs;
  DocumentCommands commands = Recorder().commands();
  // The record's fourth field is the number of undecodable places. Given 2, the JSON gains
  // "undecodable":2 as its last member. The records in the table above leave the field out, and
  // their answers have no such member.
  commands.open_document = [](system::FileDialogs&) -> Result<std::optional<DocumentRecord>> {
    return std::optional<DocumentRecord>(
        DocumentRecord{"/tmp/a.md", "a\xEF\xBF\xBD", "GBK fallback", 2});
  };
  std::optional<Answer> answer = handle_command("open_document", json::object(), dialogs, commands);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->json,
            "{\"path\":\"/tmp/a.md\",\"text\":\"a\xEF\xBF\xBD\",\"encoding\":\"GBK fallback\","
            "\"undecodable\":2}");
}

TEST(CommandHandler, BridgeMessagesNameTheCommand) {
  // The name is looked for as a part of the message, so the wording around it is free to change.
  EXPECT_NE(not_found_message("open_documentX").find("open_documentX"), std::string::npos);
  EXPECT_NE(not_allowed_message("window.set_title").find("window.set_title"), std::string::npos);
}

}  // namespace
}  // namespace quillmere::app
