// The document services on the Win32 file system, on real files: the save's
// temporary file (sharing, attribute, replacement while open, removal after
// a failure, the limit of drawn names), reading documents and images, and the
// system's failure texts.
#include <windows.h>

#include <gtest/gtest.h>

#include "documents/commands.h"
#include "system/file_system.h"
#include "system/io_failure.h"
#include "documents/messages.h"
#include "documents/open_document.h"
#include "documents/save_document.h"
#include "fixed_names.h"
#include "support/stand_ins.h"
#include "windows_test_support.h"

namespace quillmere::documents {
namespace {

using testing::attributes_of;
using testing::exists;
using testing::FixedNames;
using testing::holds_temporary_file;
using testing::names_in;
using testing::OpenFile;
using testing::read_file;
using testing::running_under_wine;
using testing::ScratchFolder;
using testing::write_file;
using testing_support::ChosenFile;
using testing_support::FaultyFileSystem;

using SaveResult = Result<std::optional<DocumentRecord>>;

// Passed by the second opener of a file that another handle already holds. Win32 also checks that
// a newcomer's sharing admits the access the first handle has, so with full sharing here a refusal
// points at what the first handle shares.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Runs save_document, which takes neither a file system nor a source of names. Tests that must fix
// the temporary name or inject a fault call save_document_with instead.
SaveResult save(const std::string& path, std::string text) {
  ChosenFile dialogs("");
  return save_document(dialogs, path, std::move(text));
}

// The system's own message, trimmed, as io_failure_text is meant to give it.
std::string expected_failure(DWORD code) {
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes FormatMessageW allocate the text itself and store its
  // address through the buffer argument, hence the address of this pointer cast to a wchar_t*. The
  // memory then belongs to the caller and goes back through LocalFree.
  wchar_t* buffer = nullptr;
  // Language 0 lets the system pick the language, so the expected wording follows the host instead
  // of an English literal. Ignoring inserts leaves placeholders such as %1 as they are, which is
  // needed because no arguments are passed.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message(buffer, length);
  LocalFree(buffer);
  while (!message.empty() && iswspace(message.back())) message.pop_back();
  return testing::text_of(message) + " (os error " + std::to_string(code) + ")";
}

TEST(WindowsIoFailureText, IsTheSystemMessageTrimmedAndTheCode) {
  const DWORD codes[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,   ERROR_ACCESS_DENIED,
                         ERROR_SHARING_VIOLATION, ERROR_FILE_EXISTS, ERROR_DISK_FULL};
  for (DWORD code : codes) {
    std::string text = system::io_failure_text(system::host_error(static_cast<int>(code)));
    EXPECT_EQ(text, expected_failure(code));
    std::string suffix = " (os error " + std::to_string(code) + ")";
    // Must stop the test when it fails: the subtractions below are on unsigned sizes and would
    // wrap for a text shorter than the suffix. Strictly greater also guarantees a character before
    // the suffix for the check of the trimming.
    ASSERT_GT(text.size(), suffix.size()) << code;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << code;
    // The system's text ends in CR LF; none of it is left before the code.
    char before = text[text.size() - suffix.size() - 1];
    EXPECT_FALSE(before == ' ' || before == '\r' || before == '\n') << code;
  }
  // A code the system has no text for (the customer bit is set) still names
  // its number.
  EXPECT_EQ(system::io_failure_text(system::host_error(0x20001234)), "Unknown error (os error 536875572)");
}

// Each portable case takes a Win32 code and so the system's wording: a case
// raised by portable code is never worded as the errno value of its name.
TEST(WindowsSystemError, PortableCasesTakeTheHostsCodeAndWording) {
  struct Case {
    system::ErrorKind kind;
    DWORD code;
    bool raised;  // the code a failure of this case found by portable code takes
  };
  // Several codes may share a kind, but each kind except kOther has exactly one row marked raised:
  // the code host_error gives when it starts from the kind. kOther has none, since it does not say
  // which failure happened.
  const Case cases[] = {
      {system::ErrorKind::kNotFound, ERROR_FILE_NOT_FOUND, true},
      {system::ErrorKind::kNotFound, ERROR_PATH_NOT_FOUND, false},
      {system::ErrorKind::kNameTaken, ERROR_FILE_EXISTS, true},
      {system::ErrorKind::kNameTaken, ERROR_ALREADY_EXISTS, false},
      {system::ErrorKind::kLinkLoop, ERROR_CANT_RESOLVE_FILENAME, true},
      {system::ErrorKind::kInvalidArgument, ERROR_INVALID_PARAMETER, true},
      {system::ErrorKind::kAccessDenied, ERROR_ACCESS_DENIED, true},
      {system::ErrorKind::kNotPermitted, ERROR_PRIVILEGE_NOT_HELD, true},
      {system::ErrorKind::kOther, ERROR_SHARING_VIOLATION, false},
      {system::ErrorKind::kOther, ERROR_DISK_FULL, false},
      {system::ErrorKind::kOther, ERROR_NOT_SUPPORTED, false},
  };
  for (const Case& row : cases) {
    system::SystemError from_code = system::host_error(static_cast<int>(row.code));
    EXPECT_EQ(from_code.kind, row.kind) << row.code;
    EXPECT_EQ(system::io_failure_text(from_code), expected_failure(row.code)) << row.code;
    // The way back is not one to one. ERROR_PATH_NOT_FOUND becomes kNotFound, yet kNotFound is
    // expected to become ERROR_FILE_NOT_FOUND, so comparing the two in that row would fail.
    if (row.raised) {
      system::SystemError raised = system::host_error(row.kind);
      EXPECT_EQ(raised, from_code) << row.code;
      EXPECT_EQ(system::io_failure_text(raised), expected_failure(row.code)) << row.code;
    }
  }
  // Code 0 and kNone stand for no failure, and the SystemError made from them converts to false.
  // The file system tests lean on this: a step that succeeded passes ASSERT_FALSE.
  EXPECT_FALSE(system::host_error(0));
  EXPECT_FALSE(system::host_error(system::ErrorKind::kNone));
}

TEST(WindowsSave, ReplacesTheDocumentAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  write_file(folder / "other.txt", "leave me");
  write_file(folder / "说明.md", "old");
  // Mixes CR LF with a bare LF. The file must hold exactly these bytes, so a save that evened out
  // line endings would fail here.
  const std::string text = "# 标题\r\nline two\n";
  SaveResult saved = save(folder / "说明.md", text);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(saved.value());
  EXPECT_EQ(read_file(folder / "说明.md"), text);
  EXPECT_EQ(saved.value()->path, folder / "说明.md");
  EXPECT_EQ(saved.value()->encoding, "UTF-8");
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"other.txt", "说明.md"}));
  EXPECT_EQ(read_file(folder / "other.txt"), "leave me");
  // The moved file took the normal attribute before the move.
  EXPECT_EQ(attributes_of(folder / "说明.md") & FILE_ATTRIBUTE_TEMPORARY, 0u);
}

TEST(WindowsSave, KeepsForwardSlashesAndCreatesNewFiles) {
  ScratchFolder folder;
  std::string forward = folder.path();
  std::replace(forward.begin(), forward.end(), '\\', '/');
  SaveResult saved = save(forward + "/new.MARKDOWN", "");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved.value()->path, forward + "/new.MARKDOWN");
  EXPECT_TRUE(exists(folder / "new.MARKDOWN"));
  // read_file also returns an empty string for a file it cannot open, so the exists check before
  // it is what proves that the empty document was created.
  EXPECT_EQ(read_file(folder / "new.MARKDOWN"), "");
}

// Three of the paths depend on the process's current folder or drive: a bare name, a root without
// a drive, and a drive without a root. The fourth is fully absolute but ends in .doc, and is
// refused with the same message.
TEST(WindowsSave, RelativeAndDriveRelativeTargetsAreRefused) {
  for (const char* path : {"notes.md", "\\notes\\a.md", "C:notes.md", "C:\\notes\\a.doc"}) {
    SaveResult saved = save(path, "text");
    ASSERT_FALSE(saved) << path;
    EXPECT_EQ(saved.error(), kUnsupportedDocumentPath) << path;
  }
}

TEST(WindowsSave, MissingFolderNamesTheWouldBeTemporaryFile) {
  ScratchFolder folder;
  FixedNames names({".tmpAb12Cd"});
  ChosenFile dialogs("");
  SaveResult saved = save_document_with(dialogs, folder / "gone\\a.md", "text",
                                        system::host_file_system(), names);
  ASSERT_FALSE(saved);
  // The system answers path not found, not file not found, when a parent folder is missing. The
  // message carries the temporary file's path because creating that file is the step that fails;
  // fixing the drawn name lets the test spell it.
  EXPECT_EQ(saved.error(), system::at_path(expected_failure(ERROR_PATH_NOT_FOUND),
                                   folder / "gone\\.tmpAb12Cd"));
  EXPECT_TRUE(names_in(folder.path()).empty());
}

// The Win32 steps of a save one by one, on the host's file system.
TEST(WindowsFileSystem, TemporaryFileIsSharedAndMovedWhileOpen) {
  ScratchFolder folder;
  system::FileSystem& file_system = system::host_file_system();
  write_file(folder / "a.md", "old");
  const std::string temporary = folder / ".tmpAAAAAA";
  system::FileHandle file;
  ASSERT_FALSE(file_system.create_new(temporary, 0666, &file));
  if (!running_under_wine()) EXPECT_NE(attributes_of(temporary) & FILE_ATTRIBUTE_TEMPORARY, 0u);
  // Created new only: the name is now taken.
  system::FileHandle again;
  // The first handle is still open here, so the answer must be that the name is taken and not a
  // sharing failure.
  system::SystemError taken = file_system.create_new(temporary, 0666, &again);
  EXPECT_EQ(taken.kind, system::ErrorKind::kNameTaken) << taken.code;

  std::size_t written = 0;
  ASSERT_FALSE(file_system.write(file, "new", 3, &written));
  ASSERT_EQ(written, 3u);
  ASSERT_FALSE(file_system.sync(file));
  {
    // Others may read, write and delete it meanwhile.
    OpenFile other(temporary, GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll);
    EXPECT_TRUE(other.is_open()) << other.error();
  }

  // Starts as the opposite of the expected value, so the check fails if replace_with leaves it
  // unset. The failing move in the next test starts from false for the same reason.
  bool still_open = true;
  // On success the call also closes the file, so this test has no close of its own. On failure the
  // handle stays with the caller, as the next test shows.
  ASSERT_FALSE(file_system.replace_with(file, temporary, folder / "a.md", &still_open));
  EXPECT_FALSE(still_open);
  EXPECT_EQ(read_file(folder / "a.md"), "new");
  EXPECT_FALSE(exists(temporary));
  EXPECT_EQ(attributes_of(folder / "a.md") & FILE_ATTRIBUTE_TEMPORARY, 0u);
}

TEST(WindowsFileSystem, FailedMoveKeepsTheFileOpenAndTemporaryUntilRemoved) {
  ScratchFolder folder;
  system::FileSystem& file_system = system::host_file_system();
  // A folder under the target name makes the move fail, since a rename cannot put a file in a
  // folder's place.
  ASSERT_TRUE(CreateDirectoryW(testing::wide(folder / "folder.md").c_str(), nullptr));
  const std::string temporary = folder / ".tmpBBBBBB";
  system::FileHandle file;
  ASSERT_FALSE(file_system.create_new(temporary, 0666, &file));

  bool still_open = false;
  system::SystemError error = file_system.replace_with(file, temporary, folder / "folder.md", &still_open);
  EXPECT_TRUE(error);
  ASSERT_TRUE(still_open);
  if (!running_under_wine()) EXPECT_NE(attributes_of(temporary) & FILE_ATTRIBUTE_TEMPORARY, 0u);
  // Removed by its path while open: gone once the last handle closes.
  EXPECT_FALSE(file_system.remove(temporary));
  // The order matters: the removed name is sure to be gone only after this handle is closed, so
  // exists is asked last.
  EXPECT_FALSE(file_system.close(file));
  EXPECT_FALSE(exists(temporary));
}

TEST(WindowsSave, FailuresAfterCreationRemoveTheOpenTemporaryFile) {
  using Step = FaultyFileSystem::Step;
  // message is the bare text, and names_the_temporary_file says whether a path is added to it. The
  // path cannot stand in the table because it is not known until the save has drawn a random name.
  struct Case {
    const char* label;
    FaultyFileSystem::Fault fault;
    std::string message;
    bool names_the_temporary_file;
  };
  const Case cases[] = {
      {"write fails", {Step::kWrite, system::host_error(ERROR_DISK_FULL)},
       expected_failure(ERROR_DISK_FULL), true},
      {"write stores nothing", {Step::kWriteStoresNothing}, kFailedToWriteWholeBuffer, true},
      {"flush fails", {Step::kSync, system::host_error(ERROR_WRITE_FAULT)},
       expected_failure(ERROR_WRITE_FAULT), false},
  };
  for (const Case& row : cases) {
    ScratchFolder folder;
    write_file(folder / "a.md", "old");
    FaultyFileSystem file_system(row.fault);
    ChosenFile dialogs("");
    SaveResult saved = save_document_with(dialogs, folder / "a.md", "new", file_system,
                                          random_temporary_names());
    ASSERT_FALSE(saved) << row.label;
    std::string expected = row.message;
    if (row.names_the_temporary_file) expected = system::at_path(expected, file_system.temporary_path);
    EXPECT_EQ(saved.error(), expected) << row.label;
    EXPECT_EQ(read_file(folder / "a.md"), "old") << row.label;
    EXPECT_FALSE(holds_temporary_file(folder.path())) << row.label;
  }
}

TEST(WindowsSave, RefusedReplacementsLeaveTheDocumentAndNoTemporaryFile) {
  ScratchFolder folder;
  ASSERT_TRUE(CreateDirectoryW(testing::wide(folder / "folder.md").c_str(), nullptr));
  SaveResult saved = save(folder / "folder.md", "new");
  ASSERT_FALSE(saved);
  // The text has no path: a failed move reports the system's message alone, unlike a failed
  // creation or write.
  EXPECT_EQ(saved.error(), expected_failure(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(holds_temporary_file(folder.path()));
}

TEST(WindowsSave, ReadOnlyDocumentIsRefusedAndLeftAlone) {
  if (running_under_wine()) GTEST_SKIP() << "Wine's rename replaces read-only files";
  ScratchFolder folder;
  write_file(folder / "read-only.md", "old");
  ASSERT_TRUE(SetFileAttributesW(testing::wide(folder / "read-only.md").c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  SaveResult saved = save(folder / "read-only.md", "new");
  // Reset before the first check of the result, because a failed ASSERT returns at once and a file
  // still read-only may resist the folder's cleanup.
  SetFileAttributesW(testing::wide(folder / "read-only.md").c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), expected_failure(ERROR_ACCESS_DENIED));
  EXPECT_EQ(read_file(folder / "read-only.md"), "old");
  EXPECT_FALSE(holds_temporary_file(folder.path()));
}

TEST(WindowsSave, DocumentHeldOpenWithoutSharingDeletionIsNotReplaced) {
  ScratchFolder folder;
  write_file(folder / "held.md", "old");
  // Reading and writing are shared but deletion is not, and replacing a file by a rename needs the
  // right to delete the one in the way. The handle is declared after the folder, so it closes
  // before the folder is removed.
  OpenFile holder(folder / "held.md", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(holder.is_open());
  SaveResult saved = save(folder / "held.md", "new");
  ASSERT_FALSE(saved);
  // Windows answers access denied; either text is the system's own.
  EXPECT_TRUE(saved.error() == expected_failure(ERROR_ACCESS_DENIED) ||
              saved.error() == expected_failure(ERROR_SHARING_VIOLATION))
      << saved.error();
  EXPECT_EQ(read_file(folder / "held.md"), "old");
  EXPECT_FALSE(holds_temporary_file(folder.path()));
}

TEST(WindowsSave, TakenTemporaryNamesAreDrawnAgain) {
  ScratchFolder folder;
  write_file(folder / ".tmpAAAAAA", "someone else's");
  FixedNames names({".tmpAAAAAA", ".tmpBBBBBB"});
  ChosenFile dialogs("");
  SaveResult saved =
      save_document_with(dialogs, folder / "a.md", "text", system::host_file_system(), names);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(names.draws, 2);
  EXPECT_EQ(read_file(folder / ".tmpAAAAAA"), "someone else's");
  EXPECT_EQ(read_file(folder / "a.md"), "text");
}

TEST(WindowsSave, GivesUpAfterEveryDrawnNameIsTaken) {
  ScratchFolder folder;
  write_file(folder / ".tmpAAAAAA", "taken");
  write_file(folder / "a.md", "old");
  // One name for many attempts: each draw is expected to give the same taken name again.
  FixedNames names({".tmpAAAAAA"});
  ChosenFile dialogs("");
  SaveResult saved =
      save_document_with(dialogs, folder / "a.md", "new", system::host_file_system(), names);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), system::at_path(kTooManyTemporaryFiles, folder.path()));
  EXPECT_EQ(names.draws, kTemporaryNameAttempts);
  EXPECT_EQ(read_file(folder / "a.md"), "old");
  EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{".tmpAAAAAA", "a.md"}));
}

TEST(WindowsOpen, ReadsDocumentsAndReportsWhatStopsTheRead) {
  ScratchFolder folder;
  // The bytes are FF FE 41 00 42 00: the UTF-16 LE mark, then A and B. The length is passed
  // because the data holds zero bytes, and the literal is split because an A right after \xFE
  // would be read as part of the escape.
  write_file(folder / "笔记.md", std::string("\xFF\xFE" "A\0" "B\0", 6));
  ChosenFile chosen(folder / "笔记.md");
  Result<std::optional<DocumentRecord>> opened = open_document(chosen);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened.value()->path, folder / "笔记.md");
  EXPECT_EQ(opened.value()->text, "AB");
  EXPECT_EQ(opened.value()->encoding, "UTF-16 LE");

  struct Case {
    const char* label;
    std::string path;
    DWORD error;
  };
  write_file(folder / "locked.txt", "x");
  // Sharing 0 refuses other opens of the file while this handle lives, which has to be until the
  // loop is over.
  OpenFile locker(folder / "locked.txt", GENERIC_READ, 0);
  ASSERT_TRUE(locker.is_open());
  ASSERT_TRUE(CreateDirectoryW(testing::wide(folder / "folder.md").c_str(), nullptr));
  const Case cases[] = {
      {"missing", folder / "gone.md", ERROR_FILE_NOT_FOUND},
      {"held without read sharing", folder / "locked.txt", ERROR_SHARING_VIOLATION},
      {"a folder", folder / "folder.md", ERROR_ACCESS_DENIED},
  };
  for (const Case& row : cases) {
    ChosenFile dialogs(row.path);
    Result<std::optional<DocumentRecord>> failed = open_document(dialogs);
    ASSERT_FALSE(failed) << row.label;
    EXPECT_EQ(failed.error(), expected_failure(row.error)) << row.label;
  }
}

TEST(WindowsImage, ReadsImagesByWindowsPaths) {
  ScratchFolder folder;
  // Just the eight bytes of the PNG signature, with no picture behind them. They encode as two
  // groups of three bytes and one of two, which gives twelve characters ending in a single =.
  write_file(folder / "a.png", "\x89PNG\r\n\x1A\n");
  std::string forward = folder / "a.png";
  std::replace(forward.begin(), forward.end(), '\\', '/');
  for (const std::string& path : {folder / "a.png", forward}) {
    Result<std::string> url = read_image_data(path);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url.value(), "data:image/png;base64,iVBORw0KGgo=");
  }
  Result<std::string> missing = read_image_data(folder / "gone.png");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), expected_failure(ERROR_FILE_NOT_FOUND));

  // A folder passes the size step and is refused by the read.
  ASSERT_TRUE(CreateDirectoryW(testing::wide(folder / "album.png").c_str(), nullptr));
  Result<std::string> album = read_image_data(folder / "album.png");
  ASSERT_FALSE(album);
  EXPECT_EQ(album.error(), expected_failure(ERROR_ACCESS_DENIED));

  // The path has a drive but no root, so it depends on that drive's current folder. It is refused
  // with a message of the program's own, not the system's.
  Result<std::string> relative = read_image_data("C:a.png");
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.error(), kImagePathNotAbsolute);
}

}  // namespace
}  // namespace quillmere::documents
