// Which requests on the app's scheme reach the bridge's byte road, and who
// may call through it.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "bridge/request.h"

namespace quillmere::bridge {
namespace {

// The byte road opens only for an exact match of method and path: "post" in lower case and a
// trailing slash are both refused. GET on the call path is refused too and does not fall through
// to the assets.
TEST(BridgeBytes, RoutesRequestsOnTheScheme) {
  const struct {
    const char* method;
    const char* path;
    SchemeRoute route;
  } rows[] = {
      {"GET", "/index.html", SchemeRoute::asset},
      {"HEAD", "/index.html", SchemeRoute::asset},
      {"GET", "/nothing-here", SchemeRoute::asset},  // answered 404 by the asset rules
      {"POST", "/bridge/call", SchemeRoute::bridge_call},
      {"GET", "/bridge/call", SchemeRoute::refused},
      {"PUT", "/bridge/call", SchemeRoute::refused},
      {"post", "/bridge/call", SchemeRoute::refused},
      {"POST", "/index.html", SchemeRoute::refused},
      {"POST", "/bridge/call/", SchemeRoute::refused},
      {"POST", "/bridge", SchemeRoute::refused},
      {"DELETE", "/index.html", SchemeRoute::refused},
      {"OPTIONS", "/bridge/call", SchemeRoute::refused},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(route_scheme_request(row.method, row.path), row.route)
        << row.method << " " << row.path;
  }
}

TEST(BridgeBytes, OnlyTheAppsOwnPageMayCall) {
  constexpr std::string_view kOrigin = "quillmere://localhost";
  constexpr std::string_view kPage = "quillmere://localhost/index.html";
  constexpr std::string_view kCall = "quillmere://localhost/bridge/call";
  using O = std::optional<std::string_view>;
  const struct {
    const char* row;
    // The values are, in order, whether the view has the bridge, the page it shows, the address
    // called, the Origin and the Referer. O() is an absent header and O("") one that is present
    // but empty: an absent Origin can pass, an empty one is refused.
    BridgeCaller caller;
    // The verdict names the check that failed, so each refused row breaks one condition and keeps
    // the others valid or absent.
    CallerVerdict verdict;
  } rows[] = {
      {"the app's page, same-origin request",
       {true, kPage, kCall, O(), O(kPage)},
       CallerVerdict::allowed},
      {"Origin named and right", {true, kPage, kCall, O(kOrigin), O()}, CallerVerdict::allowed},
      {"a view without the bridge",
       {false, kPage, kCall, O(), O(kPage)},
       CallerVerdict::other_view},
      {"the view left the app",
       {true, "http://127.0.0.1:9/page.html", kCall, O(), O()},
       CallerVerdict::other_page},
      {"a look-alike host",
       {true, "quillmere://localhost.evil/x", kCall, O(), O()},
       CallerVerdict::other_page},
      {"no page yet", {true, "", kCall, O(), O()}, CallerVerdict::other_page},
      {"Origin of another site",
       {true, kPage, kCall, O("http://127.0.0.1:9"), O()},
       CallerVerdict::other_origin},
      {"opaque Origin", {true, kPage, kCall, O("null"), O()}, CallerVerdict::other_origin},
      {"empty Origin", {true, kPage, kCall, O(""), O()}, CallerVerdict::other_origin},
      {"Referer of another site",
       {true, kPage, kCall, O(), O("http://127.0.0.1:9/")},
       CallerVerdict::other_origin},
      {"sent to another host",
       {true, kPage, "quillmere://other/bridge/call", O(), O()},
       CallerVerdict::other_origin},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(check_bridge_caller(row.caller, kOrigin), row.verdict) << row.row;
  }
}

}  // namespace
}  // namespace quillmere::bridge
