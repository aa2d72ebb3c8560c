// Paths holding a NUL character: the system would end such a path at the
// NUL and reach another file, so every rule refuses them, in both flavours,
// and no command touches the file system for one.
#include <gtest/gtest.h>

#include <string>

#include "documents/image_data.h"
#include "documents/messages.h"
#include "documents/open_document.h"
#include "documents/path_rules.h"
#include "documents/save_document.h"
#include "documents/temporary_name.h"
#include "test_support.h"

namespace quillmere::documents {
namespace {

using namespace std::string_literals;
using testing::ScratchFolder;
using testing_support::ScriptedDialogs;

// Places the NUL before the extension, at the very end, at the very start and right after the
// root, in both flavours. The s suffix on each literal keeps the bytes after the NUL; built from a
// plain char pointer, "/home/u/secret\0.md" would shrink to "/home/u/secret" and the row would
// test an ordinary path.
TEST(NulPaths, NoRuleAcceptsThem) {
  struct Case {
    std::string path;
    PathFlavour flavour;
  };
  const Case cases[] = {
      {"C:\\notes\\secret\0.md"s, PathFlavour::kWindows},
      {"C:\\notes\\victim.sh\0.md"s, PathFlavour::kWindows},
      {"C:\\pics\\secret.conf\0.png"s, PathFlavour::kWindows},
      {"\\\\server\\share\\a.md\0"s, PathFlavour::kWindows},
      {"\0C:\\notes\\a.md"s, PathFlavour::kWindows},
      {"/home/u/secret\0.md"s, PathFlavour::kPosix},
      {"/home/u/victim.sh\0.md"s, PathFlavour::kPosix},
      {"/home/u/secret.conf\0.png"s, PathFlavour::kPosix},
      {"/home/u/a.md\0"s, PathFlavour::kPosix},
      {"/\0/a.md"s, PathFlavour::kPosix},
  };
  for (const Case& c : cases) {
    // PrintToString writes the NUL as an escape, so a failing row stays readable in the trace.
    SCOPED_TRACE(::testing::PrintToString(c.path));
    // The answer must be false even for rows that start with a proper root such as "/home" or
    // "C:\", because the NUL alone disqualifies them.
    EXPECT_FALSE(is_absolute_path(c.path, c.flavour));
    Status verdict = check_document_path(c.path, c.flavour);
    // Stops here on an unexpected pass, since the next line reads an error that a passing verdict
    // does not hold.
    ASSERT_FALSE(verdict);
    EXPECT_EQ(verdict.error(), kUnsupportedDocumentPath);
  }
}

// Counts every call that names a path.
class PathCallCounter : public system::FileSystemWrapper {
 public:
  // Calls are forwarded to the host's real file system, so a command that let a NUL path through
  // would act on the scratch files and not merely raise the count.
  PathCallCounter() : system::FileSystemWrapper(system::host_file_system()) {}
  system::SystemError status(const std::string& path, system::FileStatus* status) override {
    // Counting comes before forwarding, here and in the other overrides, so an attempt that fails
    // still counts.
    ++calls;
    return system::FileSystemWrapper::status(path, status);
  }
  system::SystemError status_of_link(const std::string& path, system::FileStatus* status) override {
    ++calls;
    return system::FileSystemWrapper::status_of_link(path, status);
  }
  system::SystemError read_link(const std::string& path, std::string* target) override {
    ++calls;
    return system::FileSystemWrapper::read_link(path, target);
  }
  system::SystemError check_writable(const std::string& path) override {
    ++calls;
    return system::FileSystemWrapper::check_writable(path);
  }
  system::SystemError open_for_reading(const std::string& path, system::FileHandle* file) override {
    ++calls;
    return system::FileSystemWrapper::open_for_reading(path, file);
  }
  system::SystemError create_new(const std::string& path, unsigned permissions, system::FileHandle* file) override {
    ++calls;
    return system::FileSystemWrapper::create_new(path, permissions, file);
  }
  system::SystemError rename(const std::string& from, const std::string& to) override {
    // A rename names two paths but counts once; the tests compare the total with zero, so that is
    // enough.
    ++calls;
    return system::FileSystemWrapper::rename(from, to);
  }
  system::SystemError remove(const std::string& path) override {
    ++calls;
    return system::FileSystemWrapper::remove(path);
  }
  system::SystemError sync_folder(const std::string& path) override {
    ++calls;
    return system::FileSystemWrapper::sync_folder(path);
  }
  int calls = 0;
};

// Runs the image, open and save commands, each with its own counter, so a count of zero speaks for
// that command alone.
TEST(NulPaths, CommandsRefuseThemBeforeAnySystemCall) {
  ScratchFolder folder;
  // The files such a path would reach once cut at the NUL.
  testing::write_file(folder / "secret", "top secret");
  testing::write_file(folder / "victim.sh", "#!/bin/sh\n");
  // These names end in an accepted extension when read whole, but a C call would see just "secret"
  // or "victim.sh", both of which exist.
  const std::string secret = folder / "secret\0.png"s;
  const std::string document = folder / "secret\0.md"s;
  const std::string victim = folder / "victim.sh\0.md"s;

  PathCallCounter image_files;
  Result<std::string> image = read_image_data_with(secret, image_files);
  ASSERT_FALSE(image);
  // The image command reports these paths as not absolute, while the document commands call them
  // unsupported.
  EXPECT_EQ(image.error(), kImagePathNotAbsolute);
  EXPECT_EQ(image_files.calls, 0);

  PathCallCounter opened_files;
  ScriptedDialogs picks_nul{std::optional<std::string>(document)};
  auto opened = open_document_with(picks_nul, opened_files);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), kUnsupportedDocumentPath);
  EXPECT_EQ(opened_files.calls, 0);

  // A save target can come in as an argument or from the dialog, and both routes must meet the
  // same check.
  for (bool from_dialog : {false, true}) {
    SCOPED_TRACE(from_dialog ? "target from the dialog" : "target from the page");
    PathCallCounter saved_files;
    ScriptedDialogs dialog{std::optional<std::string>(victim)};
    auto saved = save_document_with(dialog, from_dialog ? std::nullopt : std::optional(victim),
                                    "pwned", saved_files, random_temporary_names());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), kUnsupportedDocumentPath);
    EXPECT_EQ(saved_files.calls, 0);
  }
  EXPECT_EQ(testing::read_file(folder / "victim.sh"), "#!/bin/sh\n");
  // Still the two files written above, so no save created a target or left a temporary file
  // behind.
  EXPECT_EQ(testing::names_in(folder.path()).size(), 2u);
}

}  // namespace
}  // namespace quillmere::documents
