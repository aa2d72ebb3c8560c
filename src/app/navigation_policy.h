// Where the window may go: it stays on the app's origin, and addresses the
// user follows elsewhere go to the system's handler instead.
#pragma once

#include <string_view>

namespace quillmere::app {

enum class NavigationVerdict {
  allow,           // load in the window
  hand_to_system,  // open with the system's handler, load nothing
  ignore,          // load nothing
};

// `uri` is the target; `user_link` is set for link clicks and requests for
// a new window (target=_blank, window.open).
NavigationVerdict decide_navigation(std::string_view uri, std::string_view app_origin,
                                    bool new_window, bool user_link);

// "scheme://host[:port]" of `uri`, or "" when it has no authority.
std::string_view origin_of(std::string_view uri);

}  // namespace quillmere::app
