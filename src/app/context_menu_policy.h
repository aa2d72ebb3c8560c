// Which items of the web view's own context menu the window keeps: those an
// editor needs, never one that reloads, navigates, opens a window, downloads
// or inspects, any of which could take the page and its unsaved text away.
#pragma once

#include <string>
#include <vector>

namespace quillmere::app {

// Marks a separator among the items.
inline constexpr char kMenuSeparator[] = "separator";

// `actions` names each item of the menu, in order, by the web view's name
// for its action ("copy", "reload", "copy-link-to-clipboard") or
// kMenuSeparator. Gives, for each item, whether it stays. Separators stay
// only between two kept groups, never at an end or doubled. Unknown actions
// are dropped.
std::vector<bool> kept_context_menu_items(const std::vector<std::string>& actions);

}  // namespace quillmere::app
