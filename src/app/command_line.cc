/*
 * Turns the argument list into one decision, and a relative file name into an absolute one, by
 * string work alone without touching the file system. The parser makes a single pass from left to
 * right, and the first bad argument ends it with a refusal that carries nothing read before it.
 * Help and version only change the action, so a bad argument after them still refuses the whole
 * line.
 */
#include "app/command_line.h"

namespace quillmere::app {

namespace {

CommandLine refused(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::refuse;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments,
                               bool automation_allowed) {
  CommandLine line;
  bool options_ended = false;
  for (std::string_view argument : arguments) {
    // A lone "-" names no file the editor could open and is no option.
    bool option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (option) {
      if (argument == "--") {
        options_ended = true;
      } else if (argument == "--help" || argument == "-h") {
        // The first of --help and --version wins: once the action has left run, the other no
        // longer changes it.
        if (line.action == CommandLine::Action::run) line.action = CommandLine::Action::show_help;
      } else if (argument == "--version") {
        if (line.action == CommandLine::Action::run) line.action = CommandLine::Action::show_version;
      } else if (argument == "--automation" && automation_allowed) {
        line.automation = true;
      } else {
        return refused("unknown option '" + std::string(argument) + "'");
      }
      continue;
    }
    if (argument.empty()) return refused("an empty file name");
    if (line.file) return refused("more than one file: '" + std::string(argument) + "'");
    line.file = std::string(argument);
  }
  return line;
}

std::string absolute_path(std::string_view path, std::string_view current_folder) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  // A lone "/" survives the trimming below, so the root folder stays a root.
  std::string out(current_folder);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  size_t start = 0;
  // From "/home/u", "./a//b.md" skips "." and the empty part and gives "/home/u/a/b.md". An empty
  // path gives the folder itself.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (out.empty() || out.back() != '/') out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

std::string version_line(std::string_view product_name, std::string_view version) {
  return std::string(product_name) + " " + std::string(version);
}

std::string usage_text(std::string_view product_name, std::string_view description) {
  return "Usage: quillmere [FILE]\n" + std::string(product_name) + ": " +
         std::string(description) +
         ".\n"
         "Starts with FILE (.md, .markdown or .txt) opened, or with an empty document.\n"
         "\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n";
}

}  // namespace quillmere::app
