// The GTK dialogs' toolkit-free helpers.
#include <gtest/gtest.h>

#include "platform/gtk/gtk_file_dialogs.h"

namespace quillmere::gtk {
namespace {

TEST(FileDialogHelpers, CaseInsensitiveGlobs) {
  EXPECT_EQ(case_insensitive_glob("md"), "*.[mM][dD]");
  EXPECT_EQ(case_insensitive_glob("markdown"), "*.[mM][aA][rR][kK][dD][oO][wW][nN]");
  EXPECT_EQ(case_insensitive_glob("h5"), "*.[hH]5");
}

}  // namespace
}  // namespace quillmere::gtk
