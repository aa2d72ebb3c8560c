// The program's command line: `quillmere [FILE]`, `--version`, `--help`.
// A file handed over by the desktop ("Open With") opens at start as if it
// had been picked in the Open dialog. Pure functions, no toolkit.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillmere::app {

struct CommandLine {
  enum class Action { run, show_version, show_help, refuse };
  Action action = Action::run;
  std::optional<std::string> file;  // as given, possibly relative
  bool automation = false;          // the test program's --automation
  std::string error;                // why the line was refused
};

// The exit status of a refused command line.
inline constexpr int kUsageError = 2;

// Reads the arguments after the program name. `--` ends the options, so a
// file whose name starts with "-" can still be named. At most one file.
// `--automation` is an option only where `automation_allowed` (the test
// program); elsewhere it is as unknown as any other option. GTK's own
// options are not taken: the program gives GTK no arguments.
CommandLine parse_command_line(std::span<const std::string_view> arguments,
                               bool automation_allowed);

// `path` taken from `current_folder` when it is relative; "." components
// and repeated "/" of the relative part are dropped. ".." stays: folding it
// would be wrong when the folder before it is a link.
std::string absolute_path(std::string_view path, std::string_view current_folder);

// "Quillmere 0.1.1".
std::string version_line(std::string_view product_name, std::string_view version);

// The short usage that --help prints.
std::string usage_text(std::string_view product_name, std::string_view description);

}  // namespace quillmere::app
