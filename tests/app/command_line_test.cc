// The command line, table-driven: files, options, their mixtures and the
// lines that are refused; and how a relative file is made absolute.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmere::app {
namespace {

using Action = CommandLine::Action;

struct Case {
  const char* row;
  std::vector<std::string_view> arguments;
  bool automation_allowed;
  Action action;
  std::optional<std::string> file;
  bool automation;
  const char* error;  // a part of the refusal, "" when accepted
};

const Case kCases[] = {
    {"nothing", {}, false, Action::run, std::nullopt, false, ""},
    {"one file", {"notes.md"}, false, Action::run, "notes.md", false, ""},
    {"absolute file", {"/home/ann/a.txt"}, false, Action::run, "/home/ann/a.txt", false, ""},
    {"file with a space", {"my notes.md"}, false, Action::run, "my notes.md", false, ""},
    {"lone dash is a file name", {"-"}, false, Action::run, "-", false, ""},
    {"after -- a dash name is a file", {"--", "-x.md"}, false, Action::run, "-x.md", false, ""},
    {"after -- --version is a file", {"--", "--version"}, false, Action::run, "--version", false, ""},
    {"version", {"--version"}, false, Action::show_version, std::nullopt, false, ""},
    {"help", {"--help"}, false, Action::show_help, std::nullopt, false, ""},
    {"short help", {"-h"}, false, Action::show_help, std::nullopt, false, ""},
    {"first of help and version wins", {"--help", "--version"}, false, Action::show_help,
     std::nullopt, false, ""},
    {"version beside a file", {"a.md", "--version"}, false, Action::show_version, "a.md", false, ""},
    {"unknown long option", {"--bogus"}, false, Action::refuse, std::nullopt, false,
     "unknown option '--bogus'"},
    {"unknown short option", {"-x"}, false, Action::refuse, std::nullopt, false,
     "unknown option '-x'"},
    {"unknown option after version", {"--version", "--bogus"}, false, Action::refuse,
     std::nullopt, false, "'--bogus'"},
    {"option with a value", {"--version=2"}, false, Action::refuse, std::nullopt, false,
     "'--version=2'"},
    {"GTK's own options are unknown too", {"--display=:1"}, false, Action::refuse, std::nullopt,
     false, "'--display=:1'"},
    {"two files", {"a.md", "b.md"}, false, Action::refuse, std::nullopt, false, "more than one file"},
    {"empty name", {""}, false, Action::refuse, std::nullopt, false, "empty file name"},
    {"automation in the release program", {"--automation"}, false, Action::refuse, std::nullopt,
     false, "'--automation'"},
    {"automation in the test program", {"--automation"}, true, Action::run, std::nullopt, true, ""},
    {"automation and a file", {"--automation", "a.md"}, true, Action::run, "a.md", true, ""},
};

TEST(CommandLine, ReadsEachLineAsTheTableSays) {
  for (const Case& c : kCases) {
    CommandLine line = parse_command_line(c.arguments, c.automation_allowed);
    EXPECT_EQ(line.action, c.action) << c.row;
    EXPECT_EQ(line.automation, c.automation) << c.row;
    if (c.action == Action::refuse) {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << c.row << ": " << line.error;
    } else {
      EXPECT_EQ(line.file, c.file) << c.row;
      EXPECT_EQ(line.error, "") << c.row;
    }
  }
}

TEST(CommandLine, RelativeFilesAreTakenFromTheCurrentFolder) {
  struct Row {
    const char* path;
    const char* folder;
    const char* absolute;
  };
  const Row rows[] = {
      {"/a/b.md", "/home/ann", "/a/b.md"},
      {"//a/./b.md", "/home/ann", "//a/./b.md"},  // absolute paths stay as given
      {"b.md", "/home/ann", "/home/ann/b.md"},
      {"./b.md", "/home/ann", "/home/ann/b.md"},
      {"docs//./b.md", "/home/ann", "/home/ann/docs/b.md"},
      {"../b.md", "/home/ann", "/home/ann/../b.md"},  // the folder may be a link
      {"b.md", "/", "/b.md"},
      {"b.md", "/home/ann/", "/home/ann/b.md"},
      {"笔记.md", "/home/安", "/home/安/笔记.md"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(absolute_path(row.path, row.folder), row.absolute) << row.path << " in " << row.folder;
  }
}

TEST(CommandLine, VersionAndUsage) {
  EXPECT_EQ(version_line("Quillmere", "0.1.1"), "Quillmere 0.1.1");
  std::string usage = usage_text("Quillmere", "A fast local Markdown/TXT editor");
  EXPECT_EQ(usage.rfind("Usage: quillmere [FILE]\n", 0), 0u) << usage;
  EXPECT_NE(usage.find("--version"), std::string::npos);
  EXPECT_NE(usage.find("--help"), std::string::npos);
}

}  // namespace
}  // namespace quillmere::app
