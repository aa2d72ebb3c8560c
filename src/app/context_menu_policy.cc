#include "app/context_menu_policy.h"

#include <string_view>

namespace quillmere::app {

namespace {

// Editing and copying: in the editor, the clipboard, deletion, selection,
// spelling and input-method items; in the preview, copy, select all and the
// link's address.
constexpr std::string_view kKeptActions[] = {
    "copy",           "cut",         "paste",           "paste-as-plain-text",
    "delete",         "select-all",  "input-methods",   "unicode",
    "insert-emoji",   "spelling-guess", "no-guesses-found", "ignore-spelling",
    "learn-spelling", "ignore-grammar", "copy-link-to-clipboard",
};

bool is_kept(std::string_view action) {
  for (std::string_view kept : kKeptActions) {
    if (action == kept) return true;
  }
  return false;
}

}  // namespace

std::vector<bool> kept_context_menu_items(const std::vector<std::string>& actions) {
  std::vector<bool> kept(actions.size(), false);
  // A separator is held back until a kept item follows it.
  bool kept_any = false;
  long pending_separator = -1;
  for (size_t i = 0; i < actions.size(); ++i) {
    if (actions[i] == kMenuSeparator) {
      if (kept_any && pending_separator < 0) pending_separator = static_cast<long>(i);
      continue;
    }
    if (!is_kept(actions[i])) continue;
    if (pending_separator >= 0) kept[static_cast<size_t>(pending_separator)] = true;
    pending_separator = -1;
    kept[i] = true;
    kept_any = true;
  }
  return kept;
}

}  // namespace quillmere::app
