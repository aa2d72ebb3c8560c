// The name a Save dialog's answer is written under.
#include <gtest/gtest.h>

#include "system/save_name.h"

namespace quillmere::system {
namespace {

TEST(SaveName, DefaultExtension) {
  struct {
    const char* typed;
    const char* chosen;
  } rows[] = {{"/d/notes", "/d/notes.md"},
              {"/d/notes.txt", "/d/notes.txt"},
              {"/d/NOTES.MD", "/d/NOTES.MD"},
              // An empty extension is a wrong one, left for the path rules.
              {"/d/notes.", "/d/notes."},
              {"/d/notes..", "/d/notes.."},
              {"/d/notes.rtf", "/d/notes.rtf"},
              {"/d.dir/notes", "/d.dir/notes.md"},
              {"/d/.hidden", "/d/.hidden.md"},
              {"/d/.", "/d/."},
              {"/d/笔记", "/d/笔记.md"},
              {"notes", "notes.md"}};
  for (const auto& row : rows) {
    EXPECT_EQ(with_default_extension(row.typed, "md"), row.chosen) << row.typed;
  }
  EXPECT_EQ(with_default_extension("/d/notes", ""), "/d/notes");
}

}  // namespace
}  // namespace quillmere::system
