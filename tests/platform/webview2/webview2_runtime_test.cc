// Start-up without a WebView2 runtime: the person is told, in a box titled
// "Quillmere", what is missing and where to get it, and start-up fails
// (the program then ends with 101: tests/main/start_program.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webview2/webview2_runtime.h"
#include "windows_test_support.h"

namespace quillmere::webview2 {
namespace {

struct Shown {
  std::string title;
  std::string text;
};

TEST(WebView2Runtime, WithoutTheRuntimeSaysWhatIsMissingAndWhereToGetIt) {
  std::vector<Shown> shown;
  auto record = [&](const std::string& title, const std::string& text) {
    shown.push_back({title, text});
  };
  Status missing = require_runtime([] { return false; }, record);
  EXPECT_FALSE(missing);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Quillmere");
  EXPECT_NE(shown[0].text.find("Microsoft Edge WebView2 Runtime"), std::string::npos);
  EXPECT_NE(shown[0].text.find("https://go.microsoft.com/fwlink/p/?LinkId=2124703"),
            std::string::npos);

  shown.clear();
  EXPECT_TRUE(require_runtime([] { return true; }, record));
  EXPECT_TRUE(shown.empty());
}

TEST(WebView2Runtime, TheLoaderBesideTheProgramLoads) {
  Result<WebView2Loader> loader = load_webview2_loader();
  ASSERT_TRUE(loader) << loader.error();
  EXPECT_NE(loader.value().create_environment, nullptr);
  // Wine has no runtime; a Windows machine that runs this has one.
  if (documents::testing::running_under_wine()) {
    EXPECT_FALSE(runtime_installed(loader.value()));
  } else {
    EXPECT_TRUE(runtime_installed(loader.value()));
  }
}

TEST(WebView2Runtime, TheProfileIsInLocalApplicationData) {
  std::wstring folder = user_data_folder("com.larkspur.quillmere");
  ASSERT_FALSE(folder.empty());
  wchar_t local[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  EXPECT_EQ(folder, std::wstring(local) + L"\\com.larkspur.quillmere");
}

}  // namespace
}  // namespace quillmere::webview2
