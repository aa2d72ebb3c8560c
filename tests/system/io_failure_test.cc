// How a failed file-system operation is worded: the system's message and
// its code, and the quoted path a save's temporary file adds.
#include <errno.h>

#include <string>

#include <gtest/gtest.h>

#include "system/io_failure.h"

namespace quillmere::system {
namespace {

// The expected strings hold Linux errno numbers and English C library messages, so a host that
// numbers or words an error differently fails here even when the formatting is right.
TEST(IoFailureText, IsTheSystemMessageAndTheCode) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, "No such file or directory (os error 2)"},
      {EACCES, "Permission denied (os error 13)"},
      {EISDIR, "Is a directory (os error 21)"},
      {ENOSPC, "No space left on device (os error 28)"},
      {EIO, "Input/output error (os error 5)"},
  };
  for (const Case& row : cases) EXPECT_EQ(io_failure_text(host_error(row.code)), row.text) << row.code;
}

TEST(IoFailureText, QuotesPathsWithEscapes) {
  struct Case {
    const char* path;
    const char* quoted;
  };
  // Each backslash or double quote gains a backslash inside the added quotes, while forward
  // slashes stay as they are. An empty path still yields the two quote marks.
  const Case cases[] = {
      {"/tmp/notes/.tmpAb12Cd", R"("/tmp/notes/.tmpAb12Cd")"},
      {R"(C:\notes\.tmpAb12Cd)", R"("C:\\notes\\.tmpAb12Cd")"},
      {R"(C:\say "hi")", R"("C:\\say \"hi\"")"},
      {"", R"("")"},
  };
  for (const Case& row : cases) EXPECT_EQ(quoted_path(row.path), row.quoted) << row.path;
  // The suffix goes onto text that is already worded, so no error code is needed here.
  EXPECT_EQ(at_path("No such file or directory (os error 2)", "/x/.tmpAAAAAA"),
            R"(No such file or directory (os error 2) at path "/x/.tmpAAAAAA")");
}

}  // namespace
}  // namespace quillmere::system
