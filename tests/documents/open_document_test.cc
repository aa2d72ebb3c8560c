// open_document on real files, with a scripted dialog in place of GTK.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "documents/commands.h"
#include "documents/messages.h"
#include "documents/open_document.h"
#include "test_support.h"

namespace quillmere::documents {
namespace {

using testing::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing::write_file;

// Counts opens, to show that a refused path is never read.
class CountingFileSystem : public system::FileSystemWrapper {
 public:
  // Everything but the counted open goes straight to the host's file system, so the command under
  // test sees real files.
  CountingFileSystem() : system::FileSystemWrapper(system::host_file_system()) {}
  system::SystemError open_for_reading(const std::string& path, system::FileHandle* file) override {
    ++opens;
    return system::FileSystemWrapper::open_for_reading(path, file);
  }
  int opens = 0;
};

// Writes each row's bytes to a real file and expects the same bytes back, with line breaks, NUL
// and size untouched. The names also show that the extension check ignores case.
TEST(OpenDocument, ReadsTheChosenDocumentWhole) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    // Held as std::string with an explicit length where needed: the NUL row has 12 bytes, and a
    // char pointer would stop after the first 4.
    std::string bytes;
  };
  const Case cases[] = {
      {"notes.md", "# 标题\n\n正文 with CR LF\r\nend"},
      {"NOTES.MD", "capital extension"},
      {"plain.txt", std::string("nul \0 inside", 12)},
      {"long.Markdown", std::string(300000, 'x')},
      {"empty.md", ""},
  };
  for (const Case& row : cases) {
    std::string path = folder / row.name;
    write_file(path, row.bytes);
    ScriptedDialogs dialogs{std::optional<std::string>(path)};
    Result<std::optional<DocumentRecord>> opened = open_document(dialogs);
    // Two layers are checked in turn: the outer result tells failure from success, the inner
    // optional tells a chosen document from a cancelled dialog.
    ASSERT_TRUE(opened.has_value()) << row.name << ": " << opened.error();
    ASSERT_TRUE(opened.value().has_value()) << row.name;
    EXPECT_EQ(opened.value()->path, path) << row.name;
    EXPECT_EQ(opened.value()->text, row.bytes) << row.name;
    EXPECT_EQ(opened.value()->encoding, "UTF-8") << row.name;
    ASSERT_TRUE(dialogs.last_filter.has_value());
    EXPECT_EQ(dialogs.last_filter->name, "Markdown/TXT");
  }
}

// Cancelling is a success that holds no document, so callers must look at the inner optional
// before they use the record.
TEST(OpenDocument, CancelGivesNothing) {
  ScriptedDialogs dialogs{std::optional<std::string>{}};
  Result<std::optional<DocumentRecord>> opened = open_document(dialogs);
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened.value().has_value());
  EXPECT_EQ(dialogs.picks, 1);
}

TEST(OpenDocument, DialogFailurePassesThrough) {
  ScriptedDialogs dialogs{fail("URL is not a valid path")};
  Result<std::optional<DocumentRecord>> opened = open_document(dialogs);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), "URL is not a valid path");
}

// The first two files exist, so their refusal must come from the name and not from a failed open.
// The other two are a relative path and a bare ".md", which has an extension but no name before
// it.
TEST(OpenDocument, RefusedPathsAreNeverRead) {
  ScratchFolder folder;
  write_file(folder / "notes.rtf", "rich");
  write_file(folder / "a.md.bak", "backup");
  const std::string cases[] = {folder / "notes.rtf", folder / "a.md.bak", "relative.md",
                               folder / ".md"};
  for (const std::string& path : cases) {
    // Made anew for each path, so that zero opens is proved row by row.
    CountingFileSystem file_system;
    ScriptedDialogs dialogs{std::optional<std::string>(path)};
    Result<std::optional<DocumentRecord>> opened = open_document_with(dialogs, file_system);
    ASSERT_FALSE(opened.has_value()) << path;
    EXPECT_EQ(opened.error(), kUnsupportedDocumentPath) << path;
    EXPECT_EQ(file_system.opens, 0) << path;
  }
}

TEST(OpenDocument, ReadFailuresGiveTheIoText) {
  ScratchFolder folder;
  // A folder with a document extension passes the name check, so the failure arises later, when
  // the file itself is looked at.
  ASSERT_EQ(mkdir((folder / "a.md").c_str(), 0755), 0);
  struct Case {
    std::string path;
    const char* text;
  };
  const Case cases[] = {
      {folder / "a.md", "Is a directory (os error 21)"},
      {folder / "missing.md", "No such file or directory (os error 2)"},
      {folder / "no-folder/missing.md", "No such file or directory (os error 2)"},
  };
  for (const Case& row : cases) {
    ScriptedDialogs dialogs{std::optional<std::string>(row.path)};
    Result<std::optional<DocumentRecord>> opened = open_document(dialogs);
    ASSERT_FALSE(opened.has_value()) << row.path;
    EXPECT_EQ(opened.error(), row.text) << row.path;
  }
}

// Counts what is read, to show a refused file is never read.
class ReadCountingFileSystem : public system::FileSystemWrapper {
 public:
  ReadCountingFileSystem() : system::FileSystemWrapper(system::host_file_system()) {}
  system::SystemError read(system::FileHandle file, char* buffer, std::size_t capacity,
                   std::size_t* read_bytes) override {
    system::SystemError error = system::FileSystemWrapper::read(file, buffer, capacity, read_bytes);
    // Added after the forwarded call, because that call is what fills in read_bytes.
    total_read += *read_bytes;
    ++reads;
    return error;
  }
  int reads = 0;
  std::size_t total_read = 0;
};

// Covers a FIFO, a socket and two devices, named directly or through one or two links. Each has an
// accepted extension, so the file's type is all that can refuse it.
TEST(OpenDocument, OnlyRegularFilesAreRead) {
  ScratchFolder folder;
  write_file(folder / "real.md", "# real");
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(mkfifo((folder / "fifo.md").c_str(), 0644), 0);
  // Stays in scope to the end of the test, so the socket is still bound when its row runs.
  testing::BoundSocket socket(folder / "socket.md");
  // An ASSERT inside a lambda leaves just the lambda, not the test, so a failed link is reported
  // and the setup goes on.
  auto link = [&](const std::string& target, const char* name) {
    ASSERT_EQ(symlink(target.c_str(), (folder / name).c_str()), 0) << name;
  };
  // Reading /dev/zero has no end, while /dev/null would pass for an empty document; neither may be
  // opened as one.
  link("/dev/zero", "zero.md");
  link("/dev/null", "null.txt");
  link(folder / "fifo.md", "to-fifo.md");
  link(folder / "to-fifo.md", "chain-to-fifo.md");
  link(folder / "real.md", "to-real.md");
  link(folder / "to-real.md", "chain-to-real.markdown");

  struct Case {
    const char* name;
    const char* error;  // nullptr: opened
  };
  const Case cases[] = {
      {"fifo.md", kNotRegularFile},        {"socket.md", kNotRegularFile},
      {"zero.md", kNotRegularFile},        {"null.txt", kNotRegularFile},
      {"to-fifo.md", kNotRegularFile},     {"chain-to-fifo.md", kNotRegularFile},
      {"chain-to-real.markdown", nullptr},
  };
  for (const Case& row : cases) {
    ReadCountingFileSystem file_system;
    ScriptedDialogs dialogs{std::optional<std::string>(folder / row.name)};
    Result<std::optional<DocumentRecord>> opened = open_document_with(dialogs, file_system);
    if (row.error == nullptr) {
      ASSERT_TRUE(opened.has_value()) << row.name << ": " << opened.error();
      EXPECT_EQ(opened.value()->text, "# real") << row.name;
      // The record keeps the path that was chosen, not the file at the end of the links.
      EXPECT_EQ(opened.value()->path, folder / row.name) << row.name;
      continue;
    }
    ASSERT_FALSE(opened.has_value()) << row.name;
    EXPECT_EQ(opened.error(), row.error) << row.name;
    // An error after some bytes had been read would not do: the type has to be settled before the
    // first read.
    EXPECT_EQ(file_system.reads, 0) << row.name;
  }
}

TEST(OpenDocument, FilesOverTheLimitAreRefusedUnread) {
  ScratchFolder folder;
  // One byte past the limit is the smallest size that must fail. The file is sparse, so it has
  // that length without filling the disk.
  testing::make_sparse_file(folder / "over.md", kDocumentSizeLimit + 1);
  ReadCountingFileSystem file_system;
  ScriptedDialogs dialogs{std::optional<std::string>(folder / "over.md")};
  Result<std::optional<DocumentRecord>> opened = open_document_with(dialogs, file_system);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), "文件超过 256 MB 限制");
  // The size must be known before reading; otherwise an oversized file would be loaded just to be
  // turned away.
  EXPECT_EQ(file_system.reads, 0);
}

// Checks what must hold before a linked path is passed on: an accepted absolute name, an existing
// target and a regular file, where a symbolic link to a regular file also counts.
TEST(OpenDocumentLink, OnlyExistingDocumentsReachTheDesktop) {
  ScratchFolder folder;
  write_file(folder / "next.md", "# next");
  write_file(folder / "notes.rtf", "rich");
  ASSERT_EQ(mkdir((folder / "folder.md").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((folder / "fifo.txt").c_str(), 0644), 0);
  ASSERT_EQ(symlink((folder / "next.md").c_str(), (folder / "link.markdown").c_str()), 0);
  struct Case {
    std::string path;
    const char* error;  // nullptr: handed to the desktop
  };
  const Case cases[] = {
      {folder / "next.md", nullptr},
      {folder / "link.markdown", nullptr},
      {folder / "notes.rtf", kUnsupportedDocumentPath},
      {"next.md", kUnsupportedDocumentPath},
      {folder / "missing.md", "No such file or directory (os error 2)"},
      {folder / "folder.md", kNotRegularFile},
      {folder / "fifo.txt", kNotRegularFile},
  };
  for (const Case& row : cases) {
    std::vector<std::string> handed;
    // Stands in for the desktop: it records the path and reports success, so an error in the
    // result must come from the checks before it.
    Status opened = open_document_link(row.path, [&](const std::string& path) {
      handed.push_back(path);
      return ok();
    });
    if (row.error == nullptr) {
      EXPECT_TRUE(opened.has_value()) << row.path << ": " << opened.error();
      // Comparing the whole list proves a single hand-over, with the path as given; for
      // link.markdown that is the link's own name, not next.md.
      EXPECT_EQ(handed, std::vector<std::string>{row.path});
      continue;
    }
    ASSERT_FALSE(opened.has_value()) << row.path;
    EXPECT_EQ(opened.error(), row.error) << row.path;
    EXPECT_TRUE(handed.empty()) << row.path;
  }
}

TEST(OpenDocument, PathTextRepairsNonUtf8Names) {
  ScratchFolder folder;
  // The escape ends at the dot, which is not a hexadecimal digit, so exactly one byte, E9, stands
  // between "caf" and ".md". Alone it is not valid UTF-8.
  std::string path = folder / "caf\xE9.md";  // Latin-1 byte in the name
  write_file(path, "text");
  ScriptedDialogs dialogs{std::optional<std::string>(path)};
  Result<std::optional<DocumentRecord>> opened = open_document(dialogs);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  // EF BF BD is U+FFFD in UTF-8. The repair touches only the reported text: the file was found
  // under its original bytes, and no file has the repaired name.
  EXPECT_EQ(opened.value()->path, folder / "caf\xEF\xBF\xBD.md");
  EXPECT_EQ(opened.value()->text, "text");
}

TEST(OpenDocument, SaysHowManyPlacesCouldNotBeDecoded) {
  ScratchFolder folder;
  // 会议记录：明天讨论计划。 with its last character cut in half.
  const std::string cut = "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A"
                          "\xE6\x98\x8E\xE5\xA4\xA9\xE8\xAE\xA8\xE8\xAE\xBA\xE8\xAE\xA1\xE5\x88";
  std::string path = folder / "cut.md";
  write_file(path, cut);
  ScriptedDialogs dialogs{std::optional<std::string>(path)};
  Result<std::optional<DocumentRecord>> opened = open_document(dialogs);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  ASSERT_TRUE(opened.value().has_value());
  // The text is 32 bytes: ten whole characters of 3 bytes, then E5 88 without its third byte.
  // Those 2 bytes together become one U+FFFD, which gives 30 + 3 = 33 bytes and not two marks.
  EXPECT_EQ(opened.value()->text, cut.substr(0, cut.size() - 2) + "\xEF\xBF\xBD");
  EXPECT_EQ(opened.value()->encoding, "UTF-8");
  // Counts damaged places, not bytes, so the two leftover bytes count as 1.
  EXPECT_EQ(opened.value()->undecodable, 1u);
}

}  // namespace
}  // namespace quillmere::documents
