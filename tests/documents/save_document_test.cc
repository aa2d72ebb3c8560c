// save_document on real files: atomic replacement, refusals, what a save
// keeps on POSIX hosts, and faults injected through the file-system seam.
#include <errno.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "documents/commands.h"
#include "documents/messages.h"
#include "documents/save_document.h"
#include "fixed_names.h"
#include "test_support.h"

namespace quillmere::documents {
namespace {

using testing::exists;
using testing::FixedNames;
using testing::holds_temporary_file;
using testing::names_in;
using testing::permissions_of;
using testing::read_file;
using testing::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing::write_file;

using SaveResult = Result<std::optional<DocumentRecord>>;

// Saves to a given path and checks on the way that no save dialog was shown. That check is an
// EXPECT, so the result still reaches the caller, which judges success or failure itself.
SaveResult save(const std::string& path, std::string text) {
  ScriptedDialogs dialogs;
  SaveResult saved = save_document(dialogs, path, std::move(text));
  EXPECT_EQ(dialogs.saves, 0);
  return saved;
}

// Replaces an existing file with each text and compares the file byte for byte: no line break is
// changed or added, no byte order mark is written and a NUL does not end the text.
TEST(SaveDocument, StoresExactlyTheUtf8BytesOfTheText) {
  ScratchFolder folder;
  write_file(folder / "other.txt", "leave me");
  struct Case {
    const char* label;
    // A std::string so the control-character row keeps all 5 bytes: a, NUL, b, 01 and 7F.
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"CR LF kept", "line one\r\nline two\r\n"},
      {"LF only kept", "line one\nline two\n"},
      {"no final line break", "last line"},
      {"chinese, no mark added", "中文文本\n"},
      {"text read from UTF-16 or GBK", "打开时是 GBK 的文本"},
      {"NUL and control characters", std::string("a\0b\x01\x7F", 5)},
      {"large", std::string(3 * 1024 * 1024 + 7, 'z')},
  };
  for (const Case& row : cases) {
    std::string path = folder / "doc.md";
    // Puts the old content back for each row, so every save replaces a file and none can pass on
    // what the row before it left.
    write_file(path, "old content");
    SaveResult saved = save(path, row.text);
    ASSERT_TRUE(saved.has_value()) << row.label << ": " << saved.error();
    ASSERT_TRUE(saved.value().has_value()) << row.label;
    EXPECT_EQ(saved.value()->path, path) << row.label;
    EXPECT_EQ(saved.value()->text, row.text) << row.label;
    EXPECT_EQ(saved.value()->encoding, "UTF-8") << row.label;
    EXPECT_EQ(read_file(path), row.text) << row.label;
    // An exact listing shows both that no temporary file remains and that the neighbour was not
    // removed.
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"doc.md", "other.txt"}))
        << row.label;
    EXPECT_EQ(read_file(folder / "other.txt"), "leave me") << row.label;
  }
}

// A new file gets 0666 less the bits of the umask: 022 gives 0644, 077 gives 0600 and 002 gives
// 0664. A temporary file created with private permissions and simply renamed would fail the first
// and last rows.
TEST(SaveDocument, CreatesANewFileWithTheUsualPermissions) {
  ScratchFolder folder;
  const std::pair<mode_t, unsigned> cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  for (const auto& [mask, expected] : cases) {
    // The mask is written in decimal, so 022 gives "new-18.Markdown"; what matters is that each
    // row gets a file that does not exist yet.
    std::string path = folder / ("new-" + std::to_string(mask) + ".Markdown");
    // The umask belongs to the whole process, so it is restored right after the save, before an
    // assertion can leave the test.
    mode_t previous = umask(mask);
    SaveResult saved = save(path, "fresh");
    umask(previous);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(read_file(path), "fresh");
    EXPECT_EQ(permissions_of(path), expected) << "umask " << std::oct << mask;
  }
  EXPECT_FALSE(holds_temporary_file(folder.path()));
}

TEST(SaveDocument, KeepsThePathTextOfTheArgument) {
  ScratchFolder folder;
  // The doubled slash and the "." step lead to the same file, yet the record must return this
  // exact text, so that the caller's path still matches its own.
  std::string path = folder.path() + "//./doc.TXT";
  SaveResult saved = save(path, "x");
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(saved.value()->path, path);
  EXPECT_EQ(read_file(folder / "doc.TXT"), "x");
}

// Relative paths, a wrong or missing extension, a bare ".md" and a path ending in ".." are all
// refused by name, before a temporary file is made.
TEST(SaveDocument, RefusedTargetsCreateNothing) {
  ScratchFolder folder;
  const std::string cases[] = {"notes.md", "./notes.md", folder / "notes.doc", folder / ".md",
                               folder / "a.md.bak", folder.path() + "/.."};
  for (const std::string& path : cases) {
    SaveResult saved = save(path, "text");
    ASSERT_FALSE(saved.has_value()) << path;
    EXPECT_EQ(saved.error(), kUnsupportedDocumentPath) << path;
    EXPECT_TRUE(names_in(folder.path()).empty()) << path;
  }
}

// Takes the dialog through its four outcomes: cancelled, failed, a refused name and a good one.
// The folder must still be empty after the first three.
TEST(SaveDocument, WithoutAPathAsksTheSaveDialog) {
  ScratchFolder folder;
  {
    // An empty optional plays a user who cancels; the save then succeeds without a record, just as
    // a cancelled open does.
    ScriptedDialogs cancelling{std::optional<std::string>()};
    SaveResult saved = save_document(cancelling, std::nullopt, "text");
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved.value().has_value());
    EXPECT_EQ(cancelling.saves, 1);
    EXPECT_EQ(cancelling.last_suggested_name, "untitled.md");
    ASSERT_TRUE(cancelling.last_filter.has_value());
    EXPECT_EQ(cancelling.last_filter->name, "Markdown/TXT");
  }
  {
    ScriptedDialogs failing{fail("URL is not a valid path")};
    SaveResult saved = save_document(failing, std::nullopt, "text");
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "URL is not a valid path");
  }
  {
    // A path from the dialog is held to the same rule as an argument: the user can type any
    // extension, whatever the filter shows.
    ScriptedDialogs typed_other_extension{std::optional<std::string>(folder / "notes.rtf")};
    SaveResult saved = save_document(typed_other_extension, std::nullopt, "text");
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), kUnsupportedDocumentPath);
  }
  EXPECT_TRUE(names_in(folder.path()).empty());
  {
    ScriptedDialogs choosing{std::optional<std::string>(folder / "chosen.md")};
    SaveResult saved = save_document(choosing, std::nullopt, "chosen text");
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(saved.value()->path, folder / "chosen.md");
    EXPECT_EQ(read_file(folder / "chosen.md"), "chosen text");
  }
}

// The error names the temporary file that could not be created, not the document, because creating
// it next to the target is the step that fails.
TEST(SaveDocument, MissingFolderNamesTheWouldBeTemporaryFile) {
  ScratchFolder folder;
  // A fixed name makes the whole message predictable, so it can be compared exactly.
  FixedNames names({".tmpAbC123"});
  ScriptedDialogs dialogs;
  SaveResult saved = save_document_with(dialogs, folder / "missing/a.md", "text",
                                        system::host_file_system(), names);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "No such file or directory (os error 2) at path \"" + folder.path() +
                               "/missing/.tmpAbC123\"");
  EXPECT_TRUE(names_in(folder.path()).empty());

  // With random names the text ends the same way.
  SaveResult random = save(folder / "missing/a.md", "text");
  ASSERT_FALSE(random.has_value());
  // Anchored at the end only: the system's own text comes first, and the last six characters of
  // the name are random.
  std::regex ending(" at path \"" + folder.path() + "/missing/\\.tmp[A-Za-z0-9]{6}\"$");
  EXPECT_TRUE(std::regex_search(random.error(), ending)) << random.error();
}

// The folder itself is writable, so a rename over the file would succeed whatever the file's mode.
// The refusal therefore has to come from a check of the document before it is replaced.
TEST(SaveDocument, ReadOnlyDocumentIsRefusedAndLeftAlone) {
  ScratchFolder folder;
  std::string path = folder / "locked.md";
  write_file(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  SaveResult saved = save(path, "new");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Permission denied (os error 13)");
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(permissions_of(path), 0444u);
  // The failed attempt must not leave a temporary file next to the document.
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"locked.md"});
}

// Replacing a file by rename brings in a new file, so mode and owner survive only if the save
// copies them across. The modes include one with execute bits and 0200, which can be written but
// not read, so a save must not depend on reading the old content.
TEST(SaveDocument, KeepsPermissionsAndOwnerOfTheReplacedFile) {
  ScratchFolder folder;
  const unsigned cases[] = {0600, 0640, 0664, 0755, 0200};
  for (unsigned permissions : cases) {
    std::string path = folder / "kept.md";
    write_file(path, "old");
    ASSERT_EQ(chmod(path.c_str(), permissions), 0);
    SaveResult saved = save(path, "new");
    ASSERT_TRUE(saved.has_value()) << std::oct << permissions << ": " << saved.error();
    EXPECT_EQ(permissions_of(path), permissions) << std::oct << permissions;
    EXPECT_EQ(read_file(path), "new");
  }
  // Skipping ends the test here, after the permission cases have already run for every user.
  if (geteuid() != 0) GTEST_SKIP() << "changing the owner needs root";
  std::string path = folder / "owned.md";
  write_file(path, "old");
  // Run as root, a newly created file would belong to root, so these ids can be found afterwards
  // only if the save carried them over.
  ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
  ASSERT_TRUE(save(path, "new").has_value());
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
}

// Saving through a link must change the file at its end and leave the link in place. Renaming onto
// the link's own name would turn it into a regular file and leave the real document with its old
// content.
TEST(SaveDocument, ReplacesTheFileASymbolicLinkPointsTo) {
  ScratchFolder folder;
  ASSERT_EQ(mkdir((folder / "elsewhere").c_str(), 0755), 0);
  write_file(folder / "elsewhere/real.md", "old");
  struct Case {
    const char* label;
    // Targets may be relative, and then they count from the folder that holds the link. In the
    // chain, the middle link "second" has no extension, and the save must still go through.
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string saved_through;
    std::string replaced;
  };
  const Case cases[] = {
      {"relative link", {{"link.md", "elsewhere/real.md"}}, "link.md", "elsewhere/real.md"},
      {"absolute link", {{"abs.md", folder / "elsewhere/real.md"}}, "abs.md", "elsewhere/real.md"},
      {"chain", {{"first.md", "second"}, {"second", "elsewhere/real.md"}}, "first.md",
       "elsewhere/real.md"},
      {"dangling link", {{"dangling.md", "elsewhere/created.txt"}}, "dangling.md",
       "elsewhere/created.txt"},
  };
  for (const Case& row : cases) {
    for (const auto& [name, target] : row.links) {
      ASSERT_EQ(symlink(target.c_str(), (folder / name).c_str()), 0) << row.label;
    }
    // Three rows replace the same real.md, so the label in the text shows that this row's save did
    // the writing.
    std::string text = std::string("new through ") + row.label;
    SaveResult saved = save(folder / row.saved_through, text);
    ASSERT_TRUE(saved.has_value()) << row.label << ": " << saved.error();
    // The caller gets back the link's path, not the resolved one.
    EXPECT_EQ(saved.value()->path, folder / row.saved_through) << row.label;
    EXPECT_EQ(read_file(folder / row.replaced), text) << row.label;
    for (const auto& [name, target] : row.links) {
      struct stat info;
      // lstat looks at the link itself, where stat would follow it and report the file behind it.
      ASSERT_EQ(lstat((folder / name).c_str(), &info), 0) << row.label;
      EXPECT_TRUE(S_ISLNK(info.st_mode)) << row.label << ": " << name;
    }
    EXPECT_FALSE(holds_temporary_file(folder.path())) << row.label;
    // Both folders are searched, since the temporary file could have been made beside the link or
    // beside the real file.
    EXPECT_FALSE(holds_temporary_file(folder / "elsewhere")) << row.label;
  }

  // Two links that point at each other have no file at the end, so resolving them must stop with
  // an error and not run forever.
  ASSERT_EQ(symlink("loop-b.md", (folder / "loop-a.md").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.md", (folder / "loop-b.md").c_str()), 0);
  SaveResult looped = save(folder / "loop-a.md", "text");
  ASSERT_FALSE(looped.has_value());
  EXPECT_EQ(looped.error(), "Too many levels of symbolic links (os error 40)");
}

// The name is acceptable, so the refusal depends on what the path holds. The listing afterwards
// shows the folder still there and nothing beside it.
TEST(SaveDocument, TargetThatIsAFolderFailsAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  ASSERT_EQ(mkdir((folder / "a.md").c_str(), 0755), 0);
  SaveResult saved = save(folder / "a.md", "text");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "Is a directory (os error 21)");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"a.md"});
}

// The first name is taken and the second is free, so exactly two draws are expected. The file
// under the first name belongs to someone else and must be neither overwritten nor cleaned up.
TEST(SaveDocument, TakenTemporaryNamesAreDrawnAgain) {
  ScratchFolder folder;
  write_file(folder / ".tmpAAAAAA", "someone else's");
  FixedNames names({".tmpAAAAAA", ".tmpBBBBBB"});
  ScriptedDialogs dialogs;
  SaveResult saved =
      save_document_with(dialogs, folder / "a.md", "text", system::host_file_system(), names);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(names.draws, 2);
  EXPECT_EQ(read_file(folder / ".tmpAAAAAA"), "someone else's");
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{".tmpAAAAAA", "a.md"}));
}

TEST(SaveDocument, GivesUpAfterEveryDrawnNameIsTaken) {
  ScratchFolder folder;
  write_file(folder / ".tmpAAAAAA", "someone else's");
  write_file(folder / "a.md", "old");
  // The one name on offer is taken, so each attempt collides and the loop has to end at its limit.
  FixedNames names({".tmpAAAAAA"});
  ScriptedDialogs dialogs;
  SaveResult saved =
      save_document_with(dialogs, folder / "a.md", "new", system::host_file_system(), names);
  ASSERT_FALSE(saved.has_value());
  // With no single temporary file to blame, the message names the folder, unlike the creation and
  // write errors.
  EXPECT_EQ(saved.error(), "too many temporary files exist at path \"" + folder.path() + "\"");
  EXPECT_EQ(names.draws, kTemporaryNameAttempts);
  EXPECT_EQ(read_file(folder / "a.md"), "old");
  // Giving up must not delete the file that was in the way, as this save did not create it.
  EXPECT_EQ(read_file(folder / ".tmpAAAAAA"), "someone else's");
}

// Six characters from 62 give about 57 billion names, so a repeat within 2000 draws is very
// unlikely. The bound still allows nine repeats, while a generator that keeps returning the same
// few names fails.
TEST(SaveDocument, RandomTemporaryNamesFollowThePattern) {
  std::regex pattern("\\.tmp[A-Za-z0-9]{6}");
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    std::string name = random_temporary_names().draw();
    ASSERT_TRUE(std::regex_match(name, pattern)) << name;
    seen.insert(name);
  }
  EXPECT_GT(seen.size(), 1990u);
}

using testing_support::FaultyFileSystem;
using Step = FaultyFileSystem::Step;

// Makes one step of the save fail per row and checks three things: the error text, the document's
// content and that the temporary file is gone. Short writes are no failure; the save has to carry
// on until the whole text is stored.
TEST(SaveDocument, InjectedFaultsLeaveTheDocumentAndNoTemporaryFile) {
  struct Case {
    const char* label;
    FaultyFileSystem::Fault fault;
    const char* error;  // empty for success
    // True for failures while creating or writing the temporary file, whose path is then added to
    // the message. Flush, close and rename errors carry the system's text alone.
    bool names_temporary_file;
  };
  // The failing writes store a little first.
  const Case cases[] = {
      {"no fault", {}, "", false},
      {"short writes are repeated", {Step::kNone, {}, 0, 1000}, "", false},
      {"creation refused", {Step::kCreate, system::host_error(EACCES)}, "Permission denied (os error 13)",
       true},
      {"write stores nothing", {Step::kWriteStoresNothing, {}, 1, 1000},
       "failed to write whole buffer", true},
      {"disk full", {Step::kWrite, system::host_error(ENOSPC), 1, 1000},
       "No space left on device (os error 28)", true},
      {"flush fails", {Step::kSync, system::host_error(EIO)}, "Input/output error (os error 5)", false},
      {"close fails", {Step::kClose, system::host_error(EIO)}, "Input/output error (os error 5)", false},
      {"rename fails", {Step::kRename, system::host_error(EXDEV)},
       "Invalid cross-device link (os error 18)", false},
  };
  // Ten times the 1000 used in the write rows, so the text cannot go out in a single short write.
  const std::string text(10000, 'n');
  for (const Case& row : cases) {
    // A new folder for each row keeps leftovers of one fault out of the next row's listing.
    ScratchFolder folder;
    write_file(folder / "a.md", "old");
    FaultyFileSystem file_system(row.fault);
    ScriptedDialogs dialogs;
    SaveResult saved = save_document_with(dialogs, folder / "a.md", text, file_system,
                                          random_temporary_names());
    // rfind with position 0 can match only at the start, so this is a prefix test: the temporary
    // file lies in the document's own folder, which keeps the rename within one file system.
    EXPECT_EQ(file_system.temporary_path.rfind(folder.path() + "/.tmp", 0), 0u) << row.label;
    if (*row.error == '\0') {
      ASSERT_TRUE(saved.has_value()) << row.label << ": " << saved.error();
      EXPECT_EQ(read_file(folder / "a.md"), text) << row.label;
    } else {
      ASSERT_FALSE(saved.has_value()) << row.label;
      std::string expected = row.error;
      if (row.names_temporary_file) {
        // The name is random here, so the expected text takes the path that the file system
        // recorded.
        expected += " at path \"" + file_system.temporary_path + "\"";
      }
      EXPECT_EQ(saved.error(), expected) << row.label;
      // Even a failed rename comes before the old file is lost, so the document still holds its
      // former content.
      EXPECT_EQ(read_file(folder / "a.md"), "old") << row.label;
    }
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"a.md"}) << row.label;
  }
}

// A real full disk: a small tmpfs. Mounting needs root and a sandbox that
// allows it.
TEST(SaveDocument, DiskFullOnASmallFileSystem) {
  ScratchFolder folder;
  std::string mount_point = folder / "small";
  ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
  // Lacking the right to mount is no failure of the save, so the test is skipped with the system's
  // reason.
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here: " << std::strerror(errno);
  }
  // Declared after the scratch folder and so destroyed before it: the small file system is
  // detached first, also when an assertion leaves the test early. MNT_DETACH works even while
  // something in it is still in use.
  struct Unmount {
    std::string point;
    ~Unmount() { umount2(point.c_str(), MNT_DETACH); }
  } unmount{mount_point};
  std::string path = mount_point + "/a.md";
  write_file(path, "old");
  // 256 KiB cannot fit in 64 KiB, so space runs out partway through the temporary file while the
  // old document is still whole.
  SaveResult saved = save(path, std::string(256 * 1024, 'x'));
  ASSERT_FALSE(saved.has_value());
  std::regex expected("^No space left on device \\(os error 28\\) at path \"" + mount_point +
                      "/\\.tmp[A-Za-z0-9]{6}\"$");
  EXPECT_TRUE(std::regex_search(saved.error(), expected)) << saved.error();
  EXPECT_EQ(read_file(path), "old");
  // The half-written temporary file must be removed as well, or it would go on filling the disk
  // that just ran out.
  EXPECT_EQ(names_in(mount_point), std::vector<std::string>{"a.md"});
}

}  // namespace
}  // namespace quillmere::documents
