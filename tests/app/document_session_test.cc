// The native record of the window's document, without a window: the text
// copy the page keeps up to date by its edits, when drafts are written and
// removed, what a restart and a failed page get back, and Save over a file
// another program changed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/document_session.h"
#include "documents/draft.h"
#include "support/stand_ins.h"
#include "../documents/test_support.h"

namespace quillmere::app {
namespace {

using nlohmann::json;
using documents::testing::ScratchFolder;
using documents::testing::read_file;
using documents::testing::write_file;
using namespace std::chrono_literals;

struct Fixture {
  ScratchFolder scratch;
  std::shared_ptr<DocumentSession> session = make();
  Clock::time_point now = Clock::now();

  std::shared_ptr<DocumentSession> make() {
    auto store = documents::DraftStore::open(scratch / "state");
    return std::make_shared<DocumentSession>(std::move(store).value(), "");
  }

  json update(json args, Clock::duration later = 0ms) {
    now += later;
    Answer answer = session->update_draft(args, now);
    EXPECT_TRUE(answer.ok) << answer.json;
    return json::parse(answer.json);
  }

  // What the draft on disk holds; nothing when there is none. `now`:
  // written at once, as when the window closes.
  std::optional<documents::Draft> on_disk(bool now = true) {
    if (now) session->write_now_and_wait();
    else session->wait_for_writes();
    for (const std::string& name : documents::testing::names_in(scratch / "state")) {
      if (name.rfind("draft-", 0) == 0 && name.find('.') == std::string::npos) {
        return documents::decode_draft(read_file(scratch / ("state/" + name))).value();
      }
    }
    return std::nullopt;
  }
};

TEST(DocumentSession, KeepsTheTextByItsEdits) {
  Fixture f;
  EXPECT_EQ(f.update({{"path", nullptr}, {"saved", false}, {"length", 11}, {"text", "hello world"}})["accepted"], true);
  // CodeMirror's change sets: kept lengths, [deleted, inserted lines…].
  struct Case {
    const char* name;
    json changes;
    size_t length;
    const char* text;
  };
  const Case cases[] = {
      {"replace with two lines", json::parse(R"([[5,"bye","x"],6])"), 11, "bye\nx world"},
      {"insert at the end", json::parse(R"([11,[0,"!"]])"), 12, "bye\nx world!"},
      {"delete", json::parse(R"([3,[2],7])"), 10, "bye world!"},
      {"astral characters count two", json::parse(R"([[0,"😀"],10])"), 12, "😀bye world!"},
  };
  for (const Case& c : cases) {
    json answer = f.update({{"path", nullptr}, {"saved", false}, {"length", c.length}, {"changes", c.changes}}, 2s);
    EXPECT_EQ(answer["accepted"], true) << c.name;
    EXPECT_EQ(f.on_disk()->text, c.text) << c.name;
  }
}

TEST(DocumentSession, AsksForTheWholeTextWhenTheCopiesDisagree) {
  Fixture f;
  const json cases[] = {
      // changes without a text to apply them to
      {{"path", nullptr}, {"saved", false}, {"length", 1}, {"changes", json::parse("[[0,\"a\"]]")}},
  };
  EXPECT_EQ(f.update(cases[0])["accepted"], false);
  f.update({{"path", nullptr}, {"saved", false}, {"length", 3}, {"text", "abc"}});
  // Changes that do not fit the text, or a length that does not match.
  EXPECT_EQ(f.update({{"path", nullptr}, {"saved", false}, {"length", 4}, {"changes", json::parse("[9,[0,\"x\"]]")}})["accepted"], false);
  f.update({{"path", nullptr}, {"saved", false}, {"length", 3}, {"text", "abc"}});
  EXPECT_EQ(f.update({{"path", nullptr}, {"saved", false}, {"length", 7}, {"changes", json::parse("[3,[0,\"x\"]]")}})["accepted"], false);
}

TEST(DocumentSession, WritesAfterAPauseOrEveryFewSecondsAndRemovesOnceSaved) {
  Fixture f;
  std::string text = "a";
  f.update({{"path", nullptr}, {"saved", false}, {"length", 1}, {"text", text}});
  Clock::time_point first = f.now;
  f.session->write_if_due(f.now + 500ms);
  EXPECT_FALSE(f.on_disk(false)) << "typing has not paused";
  f.session->write_if_due(f.now + kDraftPause);
  ASSERT_TRUE(f.on_disk(false)) << "a pause";
  EXPECT_EQ(f.on_disk(false)->text, "a");

  // Typing every half second never pauses, yet the draft follows within
  // the longest wait.
  first = f.now + 500ms;
  Clock::time_point written;
  for (int i = 0; i < 20; ++i) {
    text += "b";
    f.update({{"path", nullptr}, {"saved", false}, {"length", text.size()},
              {"changes", json::array({text.size() - 1, json::array({0, "b"})})}}, 500ms);
    f.session->write_if_due(f.now);
    if (f.on_disk(false)->text == text) {
      written = f.now;
      break;
    }
  }
  ASSERT_NE(written, Clock::time_point());
  EXPECT_LE(written - first, kDraftLongest);

  // Saved: the draft goes.
  f.update({{"path", nullptr}, {"saved", true}, {"length", text.size()}});
  f.session->write_if_due(f.now);
  EXPECT_FALSE(f.on_disk(false));
}

TEST(DocumentSession, GivesADraftBackAtTheNextStartAndAfterAFailedPage) {
  Fixture f;
  f.update({{"path", nullptr}, {"saved", false}, {"length", 5}, {"text", "draft"}});
  f.session->finish();
  f.session = f.make();
  f.session->restore_at_start();
  json restored = json::parse(f.session->take_draft().json);
  EXPECT_EQ(restored["document"]["text"], "draft");
  EXPECT_EQ(restored["document"]["saved"], false);
  EXPECT_EQ(restored["document"]["status"], kRestoredStatus);
  EXPECT_EQ(restored["document"]["held"], true);
  EXPECT_TRUE(json::parse(f.session->take_draft().json)["document"].is_null());

  f.update({{"path", nullptr}, {"saved", false}, {"length", 8}, {"changes", json::parse("[5,[0,\"!!!\"]]")}});
  f.session->page_lost();
  json recovered = json::parse(f.session->take_draft().json);
  EXPECT_EQ(recovered["document"]["text"], "draft!!!");
  EXPECT_EQ(recovered["document"]["status"], kRecoveredStatus);
}

TEST(DocumentSession, SaveAsksBeforeWritingOverAnOutsideChange) {
  Fixture f;
  std::string notes = f.scratch / "notes.md";
  write_file(notes, "theirs 1");
  testing_support::NoDialogs dialogs;
  DocumentCommands commands;
  commands.open_document = [&](system::FileDialogs&) -> Result<std::optional<documents::DocumentRecord>> {
    return std::optional<documents::DocumentRecord>(documents::DocumentRecord{notes, read_file(notes), "UTF-8"});
  };
  commands.save_document = [&](system::FileDialogs&, const std::optional<std::string>& path, std::string text)
      -> Result<std::optional<documents::DocumentRecord>> {
    write_file(*path, text);
    return std::optional<documents::DocumentRecord>(documents::DocumentRecord{*path, text, "UTF-8"});
  };
  commands = f.session->wrap(commands);
  ASSERT_TRUE(commands.open_document(dialogs));
  EXPECT_EQ(f.session->disk_change(), documents::DiskChange::none);
  // Unchanged: no question.
  ASSERT_TRUE(commands.save_document(dialogs, notes, "mine 1"));
  EXPECT_TRUE(dialogs.asked.empty());

  write_file(notes, "theirs, longer");
  EXPECT_EQ(f.session->disk_change(), documents::DiskChange::changed);
  dialogs.answers = {1};  // 取消
  Result<std::optional<documents::DocumentRecord>> declined = commands.save_document(dialogs, notes, "mine 2");
  ASSERT_FALSE(declined);
  EXPECT_EQ(declined.error(), kChangedOnDiskRefusal);
  EXPECT_EQ(read_file(notes), "theirs, longer");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].text, "“notes.md”已被其他程序修改");
  EXPECT_EQ(dialogs.asked[0].answers, (std::vector<std::string>{"覆盖", "取消"}));

  dialogs.answers = {0};  // 覆盖
  ASSERT_TRUE(commands.save_document(dialogs, notes, "mine 3"));
  EXPECT_EQ(read_file(notes), "mine 3");
  EXPECT_EQ(f.session->disk_change(), documents::DiskChange::none);

  std::remove(notes.c_str());
  EXPECT_EQ(f.session->disk_change(), documents::DiskChange::removed);
}

TEST(DocumentSession, AStateFolderThatCannotBeWrittenIsSaidOnce) {
  DocumentSession session(
      []() -> Result<std::unique_ptr<documents::DraftStore>> { return fail("Not a directory (os error 20)"); },
      true);
  session.open_drafts();
  json first = json::parse(session.update_draft({{"path", nullptr}, {"saved", false}, {"length", 1}, {"text", "a"}}, Clock::now()).json);
  EXPECT_EQ(first["problem"], std::string(kDraftsUnavailable) + "Not a directory (os error 20)");
  json second = json::parse(session.update_draft({{"path", nullptr}, {"saved", false}, {"length", 2}, {"text", "ab"}}, Clock::now()).json);
  EXPECT_FALSE(second.contains("problem"));
}

}  // namespace
}  // namespace quillmere::app
