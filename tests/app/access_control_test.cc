// Resolution of the compiled-in manifest and the check every call passes.
#include "app/access_control.h"

#include <gtest/gtest.h>

#include "app/configuration.h"

namespace quillmere::app {
namespace {

// Resolves the program's real definitions and capability afresh for each test that calls it. The
// expectation prints the resolver's own error text when that data does not resolve.
AccessControl compiled() {
  Result<AccessControl> access =
      AccessControl::resolve(compiled_permission_definitions(), compiled_capability());
  EXPECT_TRUE(access) << (access ? "" : access.error());
  return std::move(access).value();
}

TEST(AccessControl, ResolvesNinetyFiveServiceCommands) {
  AccessControl access = compiled();
  EXPECT_EQ(access.granted().size(), 95u);
  // The counts add up to the 95 above. Whole maps are compared, so a service that is missing or
  // extra fails the test as well as a wrong count; granting or withdrawing a command means
  // changing both numbers.
  std::map<std::string, size_t> expected = {
      {"app", 8},   {"dialog", 3},     {"event", 4}, {"image", 5},   {"menu", 22},
      {"path", 8},  {"resources", 1},  {"tray", 12}, {"webview", 4}, {"window", 28}};
  EXPECT_EQ(access.granted_per_service(), expected);
}

// One call and its expected verdict: the command name, the label of the calling window, and
// whether the call comes from the application's own origin. row only names the case in a failure.
struct CheckCase {
  const char* row;
  const char* name;
  const char* label;
  bool local;
  bool allowed;
};

// A service command passes only if it is granted, the label matches and the origin is local; rows
// that differ from an allowed one in a single value show each condition alone. Names without a
// service prefix are not looked up among the grants, so even "nope" is allowed from the own
// origin.
const CheckCase kChecks[] = {
    {"open dialog", "dialog.open", "main", true, true},
    {"save dialog", "dialog.save", "main", true, true},
    {"message box", "dialog.message", "main", true, true},
    {"confirm is defined but not granted", "dialog.confirm", "main", true, false},
    {"ask is defined but not granted", "dialog.ask", "main", true, false},
    {"window query", "window.inner_size", "main", true, true},
    {"window title query", "window.title", "main", true, true},
    {"toggle maximize", "window.toggle_maximize", "main", true, true},
    {"set title changes the window", "window.set_title", "main", true, false},
    {"set size changes the window", "window.set_size", "main", true, false},
    {"set position changes the window", "window.set_position", "main", true, false},
    {"granted command, other window", "window.title", "other", true, false},
    {"granted command, other origin", "window.title", "main", false, false},
    {"unknown service command", "window.explode", "main", true, false},
    {"application command, own origin", "open_document", "main", true, true},
    {"application command, other origin", "open_document", "main", false, false},
    {"unknown application command passes on to not-found", "nope", "main", true, true},
};

TEST(AccessControl, ChecksEachCallAsTheTableSays) {
  AccessControl access = compiled();
  for (const CheckCase& c : kChecks) {
    EXPECT_EQ(call_allowed(access, c.name, c.label, c.local), c.allowed) << c.row;
  }
  // Both commands are refused in the table, as an unknown name would be. These lines show that
  // they are defined and refused only for want of a grant.
  EXPECT_TRUE(access.is_defined("window.set_title"));
  EXPECT_TRUE(access.is_defined("dialog.confirm"));
}

// A pattern has to cover the whole label and is case-sensitive, and "*" may stand for no
// characters at all. "a*c" takes "abbc" but not "abcd", where a "d" is left over after the "c".
TEST(AccessControl, MatchesWindowLabelPatterns) {
  struct {
    const char* pattern;
    const char* label;
    bool matches;
  } rows[] = {{"main", "main", true},   {"main", "main2", false}, {"main", "Main", false},
              {"m*", "main", true},     {"*", "", true},          {"a*c", "abbc", true},
              {"a*c", "abcd", false},   {"", "main", false}};
  for (const auto& row : rows) {
    EXPECT_EQ(label_matches(row.pattern, row.label), row.matches)
        << row.pattern << " vs " << row.label;
  }
}

// Past the JSON row, each case is well-formed but has one reference that leads nowhere. In the
// last, "a:default" leads to permission "p" and on to command "x", which the service's empty
// command list lacks.
TEST(AccessControl, RejectsBrokenData) {
  struct {
    const char* row;
    const char* definitions;
    const char* capability;
  } rows[] = {
      {"not JSON", "{", R"({"windows":["main"],"permissions":[]})"},
      {"unknown permission", R"({"services":{"a":{"commands":["x"],"permissions":{},"default":[]}},"sets":{}})",
       R"({"windows":["main"],"permissions":["a:allow-y"]})"},
      {"unknown service", R"({"services":{},"sets":{}})", R"({"windows":["main"],"permissions":["b:default"]})"},
      {"grant of an undefined command",
       R"({"services":{"a":{"commands":[],"permissions":{"p":["x"]},"default":["p"]}},"sets":{}})",
       R"({"windows":["main"],"permissions":["a:default"]})"},
  };
  for (const auto& row : rows) {
    // Only the failure itself is checked, so error texts can change freely.
    EXPECT_FALSE(AccessControl::resolve(row.definitions, row.capability)) << row.row;
  }
}

}  // namespace
}  // namespace quillmere::app
