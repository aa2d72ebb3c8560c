// The embedded page and the scheme's answers, without a web view: once on a
// small fixture page and once on the page compiled into the program.
#include <gtest/gtest.h>

#include <regex>

#include "app/asset_set.h"
#include "app/configuration.h"
#include "app/scheme_response.h"

namespace quillmere::app {

// Declared outside the unnamed namespace so that it has external linkage and can be defined in
// another source file.
std::span<const EmbeddedAsset> fixture_page_assets();

namespace {

// Compared character by character with the response header and the configured policy, so the
// spaces that end the first two pieces matter.
constexpr std::string_view kPolicy =
    "default-src 'self'; img-src 'self' data: asset: https://asset.localhost; "
    "style-src 'self' 'unsafe-inline'; script-src 'self'";

// Finds the first header whose name matches exactly, case included. The placeholder keeps a
// missing header distinct from an empty one in a failure.
std::string header(const SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

// index.html, the script and stylesheet it names, and `loaded` scripts that
// the page's script loads later from its own origin (the render worker, the
// preview's renderer).
void expect_a_complete_page(AssetSet assets, const char* which, size_t loaded) {
  // The ASSERT macros return from this helper only, not from the test that called it, so code
  // after the call still runs.
  std::vector<std::string_view> keys = assets.paths();
  // Three for the page, its script and its stylesheet: 3 keys for the fixture, 5 for the compiled
  // page. Stopping here on a mismatch also keeps the indexing below in range.
  ASSERT_EQ(keys.size(), 3u + loaded) << which;
  // The index has to come first, although "/assets/" would sort before it; the loop over the other
  // keys starts at 1 because of this.
  EXPECT_EQ(keys[0], "/index.html") << which;
  const std::regex named_by_index(R"(/assets/index-[A-Za-z0-9_-]+\.(js|css))");
  const std::regex late(R"(/assets/(render-worker|preview-renderer)-[A-Za-z0-9_-]+\.js)");

  Result<std::string> index = decompress(*assets.find("/index.html"));
  ASSERT_TRUE(index) << which;
  std::string script;
  for (std::string_view key : keys) {
    // The script's text is collected in a pass of its own, because a later-loaded file may stand
    // before the script in the list.
    if (std::regex_match(std::string(key), std::regex(R"(/assets/index-.*\.js)"))) {
      Result<std::string> text = decompress(*assets.find(key));
      ASSERT_TRUE(text) << which;
      script = text.value();
    }
  }
  size_t loaded_seen = 0;
  for (size_t i = 1; i < keys.size(); ++i) {
    std::string key(keys[i]);
    // Later-loaded files are looked for in the script and the rest in index.html, so a file that
    // nothing refers to fails the test.
    if (std::regex_match(key, late)) {
      ++loaded_seen;
      // The script loads it by its own path.
      std::string file = key.substr(key.rfind('/') + 1);
      // Only the file name is searched for, so the script may refer to it by a relative path.
      EXPECT_NE(script.find(file), std::string::npos) << which << ": the script refers to " << key;
      continue;
    }
    EXPECT_TRUE(std::regex_match(key, named_by_index)) << which << ": " << key;
    // The quotes make sure that index.html names the whole path and not a longer one that contains
    // it.
    EXPECT_NE(index.value().find("\"" + key + "\""), std::string::npos)
        << which << ": index.html refers to " << key;
  }
  EXPECT_EQ(loaded_seen, loaded) << which;

  const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".css", "text/css"}};
  for (std::string_view key : keys) {
    SchemeResponse response = respond_to_request(assets, key, kPolicy);
    EXPECT_EQ(response.status, 200) << which << key;
    // Equality with the original size shows that the body is sent decompressed.
    EXPECT_EQ(response.body.size(), assets.find(key)->original_size) << which << key;
    EXPECT_EQ(header(response, "Content-Security-Policy"), kPolicy) << which << key;
    for (const auto& [ext, type] : types) {
      if (key.ends_with(ext)) EXPECT_EQ(response.content_type, type) << which << key;
    }
  }
}

TEST(AssetSet, FixturePageRoundTripsThroughBrotli) {
  AssetSet assets(fixture_page_assets());
  expect_a_complete_page(assets, "fixture", 0);
  const EmbeddedAsset* script = assets.find("/assets/index-Fx7tq2Ab.js");
  ASSERT_NE(script, nullptr);
  Result<std::string> text = decompress(*script);
  ASSERT_TRUE(text);
  // A word from the script's source shows that decompression gives back the real text, not merely
  // some bytes.
  EXPECT_NE(text.value().find("fixturePageReady"), std::string::npos);
}

// The two are the render worker and the preview renderer; another script loaded later needs this
// count and the name pattern changed.
TEST(AssetSet, CompiledPageIsComplete) {
  expect_a_complete_page(AssetSet(embedded_page_assets()), "compiled", 2);
}

// Data that does not decompress has to come back as a failed Result, not as partial text.
TEST(AssetSet, DetectsCorruptData) {
  const std::uint8_t garbage[] = {1, 2, 3, 4};
  EmbeddedAsset broken{"/x.js", "text/javascript", garbage, sizeof garbage, 10};
  EXPECT_FALSE(decompress(broken));
}

struct RequestCase {
  const char* row;
  const char* path;
  int status;
};

// Only "/" and the empty path stand for the index. Other paths must equal a key exactly, so
// "index.html" without its slash is a 404.
const RequestCase kRequests[] = {
    {"index", "/index.html", 200},
    {"root means index", "/", 200},
    {"empty means index", "", 200},
    {"unknown path", "/nope.js", 404},
    {"key without slash", "index.html", 404},
    {"case differs", "/INDEX.HTML", 404},
    {"folder", "/assets/", 404},
    {"dot segments are not resolved here", "/assets/../index.html", 404},
};

TEST(SchemeResponse, AnswersEachPathWithThePolicy) {
  AssetSet assets(fixture_page_assets());
  for (const RequestCase& c : kRequests) {
    SchemeResponse response = respond_to_request(assets, c.path, kPolicy);
    EXPECT_EQ(response.status, c.status) << c.row;
    // Checked for the 404 rows too: an error answer carries the same policy as a page.
    EXPECT_EQ(header(response, "Content-Security-Policy"), kPolicy) << c.row;
  }
}

// Ties the constant that the other tests pass in to the policy the program is really configured
// with.
TEST(SchemeResponse, ConfiguredPolicyIsTheFourDirectives) {
  Result<AppConfig> config = parse_configuration(compiled_configuration());
  ASSERT_TRUE(config);
  EXPECT_EQ(config.value().content_security_policy, kPolicy);
}

// After the host the URI must end or go on with "/", "?" or "#". A plain prefix test would also
// accept "localhost.evil" and "localhost:1".
TEST(SchemeResponse, OriginTest) {
  struct {
    const char* uri;
    bool on;
  } rows[] = {{"quillmere://localhost/index.html", true}, {"quillmere://localhost", true},
              {"quillmere://localhost?x", true},          {"quillmere://localhost#x", true},
              {"quillmere://localhost.evil/", false},     {"quillmere://localhost:1/", false},
              {"http://localhost/", false},               {"", false}};
  for (const auto& row : rows) EXPECT_EQ(is_on_origin(row.uri, kAppOrigin), row.on) << row.uri;
}

}  // namespace
}  // namespace quillmere::app
