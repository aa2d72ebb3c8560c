#include "documents/chosen_documents.h"

#include <vector>

#include "documents/path_rules.h"
#include "system/path_text.h"

namespace quillmere::documents {
namespace {

bool is_separator(char c) {
  return c == '/' || (kHostPathFlavour == PathFlavour::kWindows && c == '\\');
}

// The path cut after each separator: "/a/b" gives "/", "a/", "b". Joining
// the pieces gives the path back. Path text keeps every ASCII byte where it
// was, so a path and its text cut into pieces that correspond one to one.
std::vector<std::string_view> pieces_of(std::string_view path) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (is_separator(path[i])) {
      pieces.push_back(path.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < path.size()) pieces.push_back(path.substr(start));
  return pieces;
}

// The folder part of a path: everything up to and with its last separator.
std::string_view folder_of(std::string_view path) {
  size_t last = path.size();
  while (last > 0 && !is_separator(path[last - 1])) --last;
  return path.substr(0, last);
}

}  // namespace

std::string ChosenDocuments::add(std::string path) {
  std::string text = system::path_text_from_bytes(path);
  paths_.insert_or_assign(text, std::move(path));
  return text;
}

std::optional<std::string> ChosenDocuments::path_of(std::string_view text) const {
  auto found = paths_.find(text);
  if (found == paths_.end()) return std::nullopt;
  return found->second;
}

std::string ChosenDocuments::path_near(std::string_view text) const {
  std::vector<std::string_view> wanted = pieces_of(text);
  size_t best_length = 0;
  std::vector<std::string_view> best_folder;
  for (const auto& [held_text, held_path] : paths_) {
    std::vector<std::string_view> folder_text = pieces_of(folder_of(held_text));
    std::vector<std::string_view> folder = pieces_of(folder_of(held_path));
    if (folder.size() != folder_text.size()) continue;  // never, for text made by add()
    size_t same = 0;
    while (same < folder_text.size() && same < wanted.size() &&
           folder_text[same] == wanted[same]) {
      ++same;
    }
    if (same > best_length) {
      best_length = same;
      best_folder.assign(folder.begin(), folder.begin() + static_cast<std::ptrdiff_t>(same));
    }
  }
  std::string path;
  path.reserve(text.size());
  for (std::string_view piece : best_folder) path += piece;
  for (size_t i = best_length; i < wanted.size(); ++i) path += wanted[i];
  return path;
}

}  // namespace quillmere::documents
