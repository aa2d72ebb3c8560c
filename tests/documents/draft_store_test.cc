// The draft store on real files: the stored form, claiming drafts that no
// running program owns (the newest first), damaged drafts set aside, and a
// state folder that cannot be written.
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "documents/draft.h"
#include "documents/draft_store.h"
#include "test_support.h"

namespace quillmere::documents {
namespace {

using testing::ScratchFolder;
using testing::names_in;
using testing::permissions_of;
using testing::read_file;
using testing::write_file;

// Opens a store for tests that expect this to work. It reports a failure with EXPECT, since ASSERT
// cannot be used in a function that returns a value, and then gives a null pointer.
std::unique_ptr<DraftStore> open_store(const std::string& folder) {
  Result<std::unique_ptr<DraftStore>> store = DraftStore::open(folder);
  EXPECT_TRUE(store) << (store ? "" : store.error());
  return store ? std::move(store).value() : nullptr;
}

// Gives `path` a modification time `seconds` after a fixed moment, so
// "newest" does not depend on the clock's grain.
void set_age(const std::string& path, long seconds) {
  timespec times[2] = {{1700000000 + seconds, 0}, {1700000000 + seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A path may hold a newline or bytes that are not UTF-8 and has to come back unchanged. The text
// may hold NUL: its length of 12 is given because a string built from the bare literal would end
// at the NUL. A missing path, as in an untitled document, has to stay missing.
TEST(DraftForm, RoundTrips) {
  const std::vector<Draft> drafts = {
      {std::nullopt, "", std::nullopt},
      {std::nullopt, "untitled text\n", std::nullopt},
      {"/home/u/notes.md", "# Notes\r\nCR LF kept\n", FileFingerprint{12, 1700000000123456789, 2049, 77}},
      {"/home/u/\xff\xfe not UTF-8.md", std::string("nul \0 inside", 12), std::nullopt},
      {"/x/line\nbreak.md", "文字 ✓ 😀", std::nullopt},
  };
  for (const Draft& draft : drafts) {
    Result<Draft> decoded = decode_draft(encode_draft(draft));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value(), draft);
  }
}

// Lengths in the stored form have to match the bytes exactly: one byte too few and one too many
// are both refused. In the last row the length of 2 is right, but C3 opens a two-byte character
// and 28 cannot continue it, so only the encoding is at fault.
TEST(DraftForm, RefusesWhatIsNotWhole) {
  std::string good = encode_draft(Draft{"/a.md", "hello", FileFingerprint{1, 2, 3, 4}});
  const std::map<std::string, std::string> cases = {
      {"empty", ""},
      {"unknown format", "quillmere-draft 2\npath -\ntext 0\n"},
      {"another file", "# Just a document\n"},
      {"text cut short", good.substr(0, good.size() - 1)},
      {"bytes after the text", good + "x"},
      {"header cut", good.substr(0, 25)},
      {"path length too long", "quillmere-draft 1\npath 99\n/a.md\ntext 0\n"},
      {"damaged file record", "quillmere-draft 1\npath -\nfile 1 x 3 4\ntext 0\n"},
      {"text not UTF-8", "quillmere-draft 1\npath -\ntext 2\n\xc3\x28"},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(decode_draft(bytes)) << name;
}

// XDG_STATE_HOME is used only when it is an absolute path; unset, empty and relative values all
// fall back to .local/state under HOME. A trailing slash is not doubled, and with neither variable
// set there is no folder.
TEST(DraftFolder, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* state;
    const char* home;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/var/state", "/home/u", "/var/state/quillmere"},
      {"/var/state/", "/home/u", "/var/state/quillmere"},
      {nullptr, "/home/u", "/home/u/.local/state/quillmere"},
      {"relative/state", "/home/u", "/home/u/.local/state/quillmere"},
      {"", "/home/u", "/home/u/.local/state/quillmere"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    // Stands in for the process environment, so the rows need no setenv and cannot affect other
    // tests. A null pointer means that the variable is unset.
    auto environment = [&](const char* name) -> const char* {
      return std::string(name) == "XDG_STATE_HOME" ? c.state : std::string(name) == "HOME" ? c.home : nullptr;
    };
    EXPECT_EQ(draft_folder(environment), c.folder) << (c.state ? c.state : "(unset)");
  }
}

// The inner block plays the first program: when it ends, its store is destroyed and the draft has
// no running owner. Only then can the second store claim it.
TEST(DraftStore, WritesPrivatelyAndTheNextProgramRestores) {
  ScratchFolder scratch;
  std::string folder = scratch / "state/quillmere";
  Draft draft{"/home/u/a.md", "typed, never saved", FileFingerprint{5, 6, 7, 8}};
  {
    auto first = open_store(folder);
    ASSERT_TRUE(first);
    // The test never creates this folder itself, so the mode shown is the one that open gave it.
    EXPECT_EQ(permissions_of(folder), 0700u);
    ASSERT_TRUE(first->write(draft));
    EXPECT_EQ(permissions_of(first->draft_path()), 0600u);
    // Written again: still one draft, no temporary file left.
    draft.text += " and more";
    ASSERT_TRUE(first->write(draft));
    EXPECT_FALSE(testing::holds_temporary_file(folder));
  }
  auto second = open_store(folder);
  ASSERT_TRUE(second);
  std::optional<Draft> restored = second->claim_newest();
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, draft);
  // The claimed draft is now this program's: a write replaces it.
  std::string claimed = second->draft_path();
  ASSERT_TRUE(second->write(Draft{std::nullopt, "next", std::nullopt}));
  EXPECT_EQ(decode_draft(read_file(claimed)).value().text, "next");
  // The one draft in the folder belongs to this store already, so there is nothing left to claim.
  EXPECT_FALSE(second->claim_newest());
}

// Two stores open on one folder count as two programs even within a single process, so the second
// gets nothing while the first is alive.
TEST(DraftStore, NeverClaimsADraftOfARunningProgram) {
  ScratchFolder scratch;
  auto running = open_store(scratch.path());
  ASSERT_TRUE(running->write(Draft{std::nullopt, "mine", std::nullopt}));
  auto other = open_store(scratch.path());
  EXPECT_FALSE(other->claim_newest());

  // The same holds across processes: a child that claims while this
  // program runs gets nothing.
  pid_t child = ::fork();
  // The child answers only through its exit status, because a failed expectation would be recorded
  // in its own copy of memory and lost. It leaves with _exit, so the destructors and exit handlers
  // copied from the parent do not run there.
  if (child == 0) {
    auto store = DraftStore::open(scratch.path());
    ::_exit(store && !store.value()->claim_newest() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WIFEXITED comes first so that a child killed by a signal counts as a failure.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DraftStore, ClaimsTheNewestFirstAndEachDraftOnce) {
  ScratchFolder scratch;
  std::vector<std::string> paths;
  for (const char* text : {"old", "newest", "middle"}) {
    // The store lives for one pass of the loop, so each draft is without an owner by the time the
    // claims begin.
    auto store = open_store(scratch.path());
    ASSERT_TRUE(store->write(Draft{std::nullopt, text, std::nullopt}));
    paths.push_back(store->draft_path());
  }
  // The newest draft is the second one written, so claiming by order of writing, in either
  // direction, would give the wrong text.
  set_age(paths[0], 10);
  set_age(paths[1], 30);
  set_age(paths[2], 20);
  // All four stores stay open to the end of the test. A draft claimed by one therefore remains
  // owned, and the next store has to pass on to an older one.
  auto first = open_store(scratch.path());
  auto second = open_store(scratch.path());
  auto third = open_store(scratch.path());
  auto fourth = open_store(scratch.path());
  EXPECT_EQ(first->claim_newest().value().text, "newest");
  EXPECT_EQ(second->claim_newest().value().text, "middle");
  EXPECT_EQ(third->claim_newest().value().text, "old");
  EXPECT_FALSE(fourth->claim_newest());
}

TEST(DraftStore, SetsDamagedDraftsAsideAndRestoresTheNext) {
  ScratchFolder scratch;
  std::string good_path;
  {
    auto store = open_store(scratch.path());
    ASSERT_TRUE(store->write(Draft{std::nullopt, "good", std::nullopt}));
    good_path = store->draft_path();
  }
  // Three kinds of damage: a text length of 99 with three bytes behind it, an empty file, and
  // content that is no draft at all.
  write_file(scratch / "draft-00000000000000aa", "quillmere-draft 1\npath -\ntext 99\ncut");
  write_file(scratch / "draft-00000000000000bb", "");
  write_file(scratch / "draft-00000000000000cc", "\x89PNG unknown");
  // The good draft is made older than the damaged ones, so a claim that goes by age meets all
  // three of them before it reaches the good one.
  set_age(good_path, 1);
  for (const char* name : {"draft-00000000000000aa", "draft-00000000000000bb", "draft-00000000000000cc"}) {
    set_age(scratch / name, 100);
  }
  auto store = open_store(scratch.path());
  std::optional<Draft> restored = store->claim_newest();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->text, "good");
  EXPECT_EQ(store->set_aside().size(), 3u);
  // Set aside, not deleted: the bytes are all still there.
  EXPECT_EQ(read_file(scratch / "set-aside-draft-00000000000000aa"),
            "quillmere-draft 1\npath -\ntext 99\ncut");
  EXPECT_EQ(read_file(scratch / "set-aside-draft-00000000000000bb"), "");
  // This store opens while the previous one still owns the good draft, so finding nothing also
  // shows that files set aside are not taken for drafts again.
  auto next = open_store(scratch.path());
  EXPECT_FALSE(next->claim_newest());
}

TEST(DraftStore, RemovedDraftLeavesNothingToRestore) {
  ScratchFolder scratch;
  {
    // The block ends the store's life before the folder is listed, so the check below sees what a
    // finished program leaves behind.
    auto store = open_store(scratch.path());
    ASSERT_TRUE(store->write(Draft{std::nullopt, "saved later", std::nullopt}));
    ASSERT_TRUE(store->remove());
    ASSERT_TRUE(store->remove());  // nothing there: still fine
  }
  // No draft and no lock file stays behind.
  EXPECT_TRUE(names_in(scratch.path()).empty());
  EXPECT_FALSE(open_store(scratch.path())->claim_newest());
}

// Covers three reasons for refusal: a plain file where a parent folder is needed, a relative path,
// and a folder without write permission. For the first, the error text has to name the path.
TEST(DraftStore, FolderThatCannotBeWrittenGivesTheReason) {
  ScratchFolder scratch;
  write_file(scratch / "a-file", "x");
  Result<std::unique_ptr<DraftStore>> under_file = DraftStore::open(scratch / "a-file/quillmere");
  ASSERT_FALSE(under_file);
  EXPECT_NE(under_file.error().find("a-file"), std::string::npos) << under_file.error();
  EXPECT_FALSE(DraftStore::open("relative/quillmere"));

  // Permission bits do not stop root, so the last check would fail there. The skip stands after
  // the other checks, which therefore still run as root.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  ASSERT_EQ(::mkdir((scratch / "read-only").c_str(), 0500), 0);
  EXPECT_FALSE(DraftStore::open(scratch / "read-only"));
}

// The folder disappears after a successful open, so the failure has to come from the write itself
// and be returned as a status.
TEST(DraftStore, WriteIntoAFolderTakenAwayFails) {
  ScratchFolder scratch;
  std::string folder = scratch / "state";
  auto store = open_store(folder);
  std::system(("rm -rf '" + folder + "'").c_str());
  Status written = store->write(Draft{std::nullopt, "x", std::nullopt});
  EXPECT_FALSE(written);
}

}  // namespace
}  // namespace quillmere::documents
