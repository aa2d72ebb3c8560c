// The dialog service as every shell runs it: the file type and the default
// name read from the call, the answer for a chosen, cancelled or failed
// dialog, the message boxes' buttons, and which service runs when.
#include "app/shell_services.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillmere::app {
namespace {

using nlohmann::json;

// Dialogs that give `answer` (by default: cancelled) and keep what they
// were asked with.
class RecordingDialogs : public system::FileDialogs {
 public:
  // The outer Result tells failure from success and the inner optional tells a chosen path from a
  // cancelled dialog, so the default is a success that holds no path. A test that needs a chosen
  // file passes an optional with a path in it.
  explicit RecordingDialogs(Result<std::optional<std::string>> answer = std::optional<std::string>())
      : answer_(std::move(answer)) {}

  Result<std::optional<std::string>> pick_file(const system::FileFilter& filter) override {
    // An open dialog takes no suggested name, so the record holds an empty one, and the "open" row
    // below expects exactly that.
    shown.push_back({"open", filter, ""});
    return answer_;
  }
  Result<std::optional<std::string>> save_file(const system::FileFilter& filter,
                                               std::string_view suggested_name) override {
    // The suggested name arrives as a view, so it is copied into a string that stays valid after
    // the call returns.
    shown.push_back({"save", filter, std::string(suggested_name)});
    return answer_;
  }

  struct Shown {
    std::string dialog;
    system::FileFilter filter;
    std::string suggested_name;
  };
  // One entry for each dialog shown, in call order. Tests assert the size before they read the
  // first entry.
  std::vector<Shown> shown;

 private:
  Result<std::optional<std::string>> answer_;
};

// A shell whose message boxes give `accepted` and whose one window command
// is "title".
class FakeShell : public ShellServices {
 public:
  // run_service takes no dialogs, so they are handed over here. The tests declare the dialogs
  // before the shell, which means the shell is destroyed first.
  FakeShell(system::FileDialogs& dialogs, bool dialogs_enabled, bool window)
      : ShellServices(dialogs, dialogs_enabled), window_(window) {}

  struct Message {
    std::string text;
    MessageButtons buttons;
  };
  std::vector<Message> messages;
  // Read at the moment a box is shown, so a test has to set it before it calls run_service.
  bool accepted = true;

 private:
  bool has_window() const override { return window_; }
  // Gives the same result for every set of buttons. Turning it into null, true or false is left to
  // run_service, which is what the message box test checks.
  bool show_message(const std::string& text, MessageButtons buttons) override {
    messages.push_back({text, buttons});
    return accepted;
  }
  // Receives the command without its service prefix: "window.title" arrives as "title". An empty
  // optional means the shell lacks the command, and run_service then gives no answer either, as
  // the "window.center" row shows.
  std::optional<Answer> run_window(std::string_view command, const json&) override {
    if (command == "title") return resolve("Quillmere");
    return std::nullopt;
  }

  bool window_;
};

using Extensions = std::vector<std::string>;

// An answer as the page's promise takes it: "resolve <json>" or "reject <json>".
std::string settled(const Answer& answer) {
  // The answer's value is already JSON text, so strings keep their quotes here: a failure reads
  // reject "URL is not a valid path", quotes included.
  return (answer.ok ? "resolve " : "reject ") + answer.json;
}

// The name and the extensions fall back separately, so a call that gives one of them still gets
// the default for the other. An empty extension list counts as given and stays empty, while a
// value that is not a list brings back the three defaults.
TEST(DialogFilter, ReadsTheCallsFileTypeOrKeepsMarkdownAndText) {
  // In nlohmann's brace syntax a list becomes an object when each element is a pair that starts
  // with a string, and an array otherwise. So {"txt", "text"} is an array of two strings, while
  // {{"name", "Notes"}} is an object with one member.
  const struct {
    const char* row;
    json args;
    std::string name;
    Extensions extensions;
  } rows[] = {
      {"no args", nullptr, "Markdown/TXT", {"md", "markdown", "txt"}},
      {"args not an object", json::array({1}), "Markdown/TXT", {"md", "markdown", "txt"}},
      {"no filter", {{"default_name", "a.md"}}, "Markdown/TXT", {"md", "markdown", "txt"}},
      {"filter not an object", {{"filter", "md"}}, "Markdown/TXT", {"md", "markdown", "txt"}},
      {"name only", {{"filter", {{"name", "Notes"}}}}, "Notes", {"md", "markdown", "txt"}},
      {"extensions only", {{"filter", {{"extensions", {"txt"}}}}}, "Markdown/TXT", {"txt"}},
      {"both", {{"filter", {{"name", "Text"}, {"extensions", {"txt", "text"}}}}}, "Text",
       {"txt", "text"}},
      {"extensions not strings are dropped", {{"filter", {{"extensions", {"md", 3, nullptr}}}}},
       "Markdown/TXT", {"md"}},
      {"empty extensions", {{"filter", {{"extensions", json::array()}}}}, "Markdown/TXT", {}},
      {"extensions not an array", {{"filter", {{"extensions", "md"}}}}, "Markdown/TXT",
       {"md", "markdown", "txt"}},
  };
  for (const auto& row : rows) {
    system::FileFilter filter = dialog_filter(row.args);
    EXPECT_EQ(filter.name, row.name) << row.row;
    EXPECT_EQ(filter.extensions, row.extensions) << row.row;
  }
}

// Covers the three states of the nested result: a path resolves to a JSON string with its
// non-ASCII characters unescaped, an empty optional resolves to null, and only a failure rejects.
TEST(PathAnswer, ChosenCancelledOrFailed) {
  const struct {
    const char* row;
    Result<std::optional<std::string>> chosen;
    const char* settled;
  } rows[] = {
      {"chosen", std::optional<std::string>("/home/u/笔记.md"), "resolve \"/home/u/笔记.md\""},
      {"cancelled", std::optional<std::string>(), "resolve null"},
      {"failed", fail("URL is not a valid path"), "reject \"URL is not a valid path\""},
  };
  for (const auto& row : rows) EXPECT_EQ(settled(path_answer(row.chosen)), row.settled) << row.row;
}

TEST(ShellServices, OpenAndSaveAskTheDialogsWithTheCallsFileTypeAndName) {
  const struct {
    const char* row;
    const char* name;
    json args;
    const char* dialog;
    // A save falls back to "untitled.md" when the name is absent, empty or not a string, so 7 is
    // not turned into "7".
    const char* suggested_name;
  } rows[] = {
      {"open", "dialog.open", {{"filter", {{"name", "Text"}, {"extensions", {"txt"}}}}}, "open", ""},
      {"save with a name", "dialog.save", {{"default_name", "说明.md"}}, "save", "说明.md"},
      {"save without a name", "dialog.save", json::object(), "save", "untitled.md"},
      {"save with an empty name", "dialog.save", {{"default_name", ""}}, "save", "untitled.md"},
      {"save with a name not text", "dialog.save", {{"default_name", 7}}, "save", "untitled.md"},
  };
  for (const auto& row : rows) {
    // A chosen path, not the default cancelled answer, so that the JSON checked below can only
    // have come from these dialogs.
    RecordingDialogs dialogs(std::optional<std::string>("/d/a.md"));
    // There is no window here: the file dialogs have to work with the dialog service enabled and
    // has_window() false.
    FakeShell shell(dialogs, true, false);
    std::optional<Answer> answer = shell.run_service(row.name, row.args);
    // An assertion that ends the test, because the next line reads through the optional.
    ASSERT_TRUE(answer) << row.row;
    EXPECT_EQ(answer->json, "\"/d/a.md\"") << row.row;
    ASSERT_EQ(dialogs.shown.size(), 1u) << row.row;
    EXPECT_EQ(dialogs.shown[0].dialog, row.dialog) << row.row;
    EXPECT_EQ(dialogs.shown[0].suggested_name, row.suggested_name) << row.row;
    // The expected filter comes from dialog_filter itself, so this test only checks that
    // run_service hands it on unchanged. The fallback rules have their own test above.
    system::FileFilter expected = dialog_filter(row.args);
    EXPECT_EQ(dialogs.shown[0].filter.name, expected.name) << row.row;
    EXPECT_EQ(dialogs.shown[0].filter.extensions, expected.extensions) << row.row;
  }
}

// A plain message answers null whatever the box returned, while ask and confirm pass the result on
// as true or false.
TEST(ShellServices, MessageBoxesHaveTheCommandsButtonsAndAnswer) {
  const struct {
    const char* name;
    bool accepted;
    MessageButtons buttons;
    const char* json;
  } rows[] = {
      {"dialog.message", true, MessageButtons::kOk, "null"},
      {"dialog.message", false, MessageButtons::kOk, "null"},
      {"dialog.ask", true, MessageButtons::kYesNo, "true"},
      {"dialog.ask", false, MessageButtons::kYesNo, "false"},
      {"dialog.confirm", true, MessageButtons::kOkCancel, "true"},
      {"dialog.confirm", false, MessageButtons::kOkCancel, "false"},
  };
  for (const auto& row : rows) {
    RecordingDialogs dialogs;
    // A new shell for each row keeps the message count at one.
    FakeShell shell(dialogs, true, true);
    shell.accepted = row.accepted;
    std::optional<Answer> answer = shell.run_service(row.name, {{"message", "保存吗？"}});
    ASSERT_TRUE(answer) << row.name;
    EXPECT_EQ(settled(*answer), std::string("resolve ") + row.json) << row.name;
    ASSERT_EQ(shell.messages.size(), 1u) << row.name;
    EXPECT_EQ(shell.messages[0].text, "保存吗？") << row.name;
    EXPECT_EQ(shell.messages[0].buttons, row.buttons) << row.name;
  }
  RecordingDialogs dialogs;
  FakeShell shell(dialogs, true, true);
  // A message that is not text still shows a box, with empty text: 42 is neither printed nor a
  // reason to skip it.
  shell.run_service("dialog.message", {{"message", 42}});
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].text, "");
}

TEST(ShellServices, RunsEachServiceOnlyWhenItIsThere) {
  const struct {
    const char* row;
    const char* name;
    bool dialogs_enabled;
    bool window;
    // An expected "null" differs from nothing: the enabled dialog.open is answered with null
    // because the default dialogs are cancelled, while a command that is not served gets no answer
    // at all.
    std::optional<std::string> json;  // nothing: not this shell's command
  } rows[] = {
      {"dialog registered", "dialog.open", true, false, "null"},
      {"dialog not registered", "dialog.open", false, true, std::nullopt},
      {"unknown dialog command", "dialog.print", true, true, std::nullopt},
      {"window there", "window.title", false, true, "\"Quillmere\""},
      {"no window yet", "window.title", true, false, std::nullopt},
      {"window command the shell lacks", "window.center", true, true, std::nullopt},
      {"other service", "tray.new", true, true, std::nullopt},
      {"no dot", "dialog", true, true, std::nullopt},
  };
  for (const auto& row : rows) {
    // The first rows cross the two switches, such as dialogs on with no window, so that each
    // service is seen to depend on its own switch and not on the other.
    RecordingDialogs dialogs;
    FakeShell shell(dialogs, row.dialogs_enabled, row.window);
    std::optional<Answer> answer = shell.run_service(row.name, json::object());
    // Once both sides agree on having a value, the expected JSON can be read whenever there is an
    // answer.
    ASSERT_EQ(answer.has_value(), row.json.has_value()) << row.row;
    if (answer) EXPECT_EQ(answer->json, *row.json) << row.row;
  }
}

}  // namespace
}  // namespace quillmere::app
