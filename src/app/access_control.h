// AccessControl: which service commands the page may call, resolved from
// the permission definitions and the capability, and the check every bridge
// call passes before it reaches a handler.
//
// Service commands are named "<service>.<command>" on the bridge
// ("window.inner_size"); application commands have no dot.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace quillmere::app {

class AccessControl {
 public:
  // Expands the capability's permission sets through the definitions into
  // granted commands. Fails on malformed data or a reference to something
  // the definitions do not hold.
  static Result<AccessControl> resolve(std::string_view permission_definitions_json,
                                       std::string_view capability_json);

  // True when some service defines `service_command`.
  bool is_defined(std::string_view service_command) const;

  // True when `service_command` is granted for the window `window_label`
  // and the page making the call is one of the app's own.
  bool grants(std::string_view service_command, std::string_view window_label,
              bool from_app_origin) const;

  // Every granted service command, sorted.
  const std::set<std::string, std::less<>>& granted() const { return granted_; }

  // Number of granted commands of each service.
  std::map<std::string, size_t> granted_per_service() const;

 private:
  std::set<std::string, std::less<>> defined_;
  std::set<std::string, std::less<>> granted_;
  std::vector<std::string> window_patterns_;
  bool local_only_ = true;
};

// True when `name` names a service command rather than an application one.
bool is_service_command(std::string_view name);

// The bridge's verdict on one call: service commands need a grant,
// application commands need only the app's own origin.
bool call_allowed(const AccessControl& access, std::string_view name,
                  std::string_view window_label, bool from_app_origin);

// Glob match of a window label against a pattern where "*" is any run.
bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace quillmere::app
