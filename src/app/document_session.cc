/*
 * Keeps a UTF-16 copy of the page's text in step with the page's reports and writes unsaved work
 * out as a draft. update_draft only marks work as unwritten; write_if_due later hands the writer a
 * job with a snapshot of the text. The wrapped commands tell the session which document is open,
 * and so which path and fingerprint belong to it. A copy that is in doubt is dropped, and unsaved
 * changes are then not accepted until the page sends its whole text. Restored or recovered text
 * waits in to_return_ until take_draft collects it.
 */
#include "app/document_session.h"

#include <nlohmann/json.hpp>

#include "app/json_text.h"
#include "app/launch_document.h"

namespace quillmere::app {

using nlohmann::json;

namespace {

// Valid UTF-8 (what JSON strings and the bridge's texts hold) as UTF-16
// code units, the units the page counts its offsets in.
void append_utf16(std::u16string& out, std::string_view utf8) {
  // The length tests keep a sequence cut off at the end from being read past the text; it becomes
  // one U+FFFD and ends the loop.
  size_t i = 0;
  while (i < utf8.size()) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
    unsigned char lead = byte(i);
    char32_t point;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if (lead < 0xE0 && i + 1 < utf8.size()) {
      point = ((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
      i += 2;
    } else if (lead < 0xF0 && i + 2 < utf8.size()) {
      point = ((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      i += 3;
    } else if (i + 3 < utf8.size()) {
      point = ((lead & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
              (byte(i + 3) & 0x3F);
      i += 4;
    } else {
      point = 0xFFFD;
      i = utf8.size();
    }
    if (point >= 0x10000) {
      // A point above U+FFFF takes two units: U+1F600 leaves 0xF600, which gives 0xD83D and
      // 0xDE00. The page counts it as two as well.
      point -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(point));
    }
  }
}

// Joins surrogate pairs and replaces lone ones, so the result is valid UTF-8 even when an edit has
// split a pair.
std::string to_utf8(const std::u16string& units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t point = units[i];
    if (point >= 0xD800 && point < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      point = 0x10000 + ((point - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (point >= 0xD800 && point < 0xE000) {
      point = 0xFFFD;  // an unpaired surrogate has no UTF-8
    }
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (point >> 18));
      out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return out;
}

// Must hold before get<size_t>, which would turn -1 into a huge count.
bool is_count(const json& value) { return value.is_number_integer() && value.get<std::int64_t>() >= 0; }

// The text after the changes the page made, in CodeMirror's form: a number
// keeps that many units, [deleted, line, line…] deletes and inserts the
// lines joined by line breaks. Nothing when they do not fit `before`.
std::optional<std::u16string> apply_changes(const std::u16string& before, const json& changes) {
  if (!changes.is_array()) return std::nullopt;
  std::u16string after;
  after.reserve(before.size() + 64);
  // On "abcd", [1, [2, "x", "y"], 1] keeps "a", drops "bc", inserts "x", a break and "y", and
  // keeps "d".
  size_t at = 0;
  for (const json& step : changes) {
    if (is_count(step)) {
      size_t kept = step.get<size_t>();
      // The subtraction cannot wrap because `at` never passes the size, while at + kept could
      // overflow.
      if (kept > before.size() - at) return std::nullopt;
      after.append(before, at, kept);
      at += kept;
    } else if (step.is_array() && !step.empty() && is_count(step[0])) {
      size_t deleted = step[0].get<size_t>();
      if (deleted > before.size() - at) return std::nullopt;
      at += deleted;
      for (size_t line = 1; line < step.size(); ++line) {
        if (!step[line].is_string()) return std::nullopt;
        if (line > 1) after.push_back(u'\n');
        append_utf16(after, step[line].get_ref<const std::string&>());
      }
    } else {
      return std::nullopt;
    }
  }
  // The steps must cover the whole text; a list that stops short was made for a different one.
  if (at != before.size()) return std::nullopt;
  return after;
}

// `held` tells the page whether the session has a copy that later changes can build on.
std::string encode_returned(const ReturnedDocument& document, bool held) {
  std::string out = "{\"path\":";
  if (document.path) append_json_string(out, *document.path);
  else out += "null";
  out += ",\"text\":";
  append_json_string(out, document.text);
  out += document.saved ? ",\"saved\":true" : ",\"saved\":false";
  out += ",\"status\":";
  append_json_string(out, document.status);
  out += held ? ",\"held\":true}" : ",\"held\":false}";
  return out;
}

}  // namespace

// A null text means the session does not know what the page shows, so only a full text can start
// the copy again.
struct DocumentSession::Copy {
  // Shared with the writer, which reads it while the next change builds a
  // new one; never changed in place.
  std::shared_ptr<const std::u16string> text;
};

// A writer exists only together with a store, and write_if_due relies on that. Without a store the
// session still follows the text, and the problem goes out with an answer.
DocumentSession::DocumentSession(std::unique_ptr<documents::DraftStore> store,
                                 std::string store_problem)
    : store_(std::move(store)), copy_(std::make_unique<Copy>()) {
  if (!store_) problem_ = kDraftsUnavailable + store_problem;
  else writer_ = std::make_unique<DraftWriter>();
}

DocumentSession::DocumentSession(OpenStore open_store, bool restore)
    : open_store_(std::move(open_store)), restore_(restore), copy_(std::make_unique<Copy>()) {}

void DocumentSession::open_drafts() {
  if (!open_store_) return;
  Result<std::unique_ptr<documents::DraftStore>> store = open_store_();
  // Cleared before the outcome is looked at, so the store is opened at most once, even after a
  // failure.
  open_store_ = nullptr;
  if (!store) {
    problem_ = kDraftsUnavailable + store.error();
    return;
  }
  store_ = std::move(store).value();
  writer_ = std::make_unique<DraftWriter>();
  if (restore_) restore_at_start();
}

DocumentSession::~DocumentSession() {
  writer_.reset();  // finishes its jobs while the store is still there
}

// Makes the newest draft this window's current document. The path is registered only if wrap has
// already set chosen_.
void DocumentSession::restore_at_start() {
  if (!store_) return;
  std::optional<documents::Draft> draft = store_->claim_newest();
  if (!draft) return;
  auto text = std::make_shared<std::u16string>();
  append_utf16(*text, draft->text);
  copy_->text = std::move(text);
  // The draft's path is one the user chose in an earlier run: this window
  // holds it again, so Save may write there.
  path_ = draft->path;
  if (draft->path && chosen_) path_ = chosen_->add(*draft->path);
  // The draft's own fingerprint is kept instead of a new one, so a change made to the file between
  // runs can still be noticed.
  file_ = draft->file;
  saved_ = false;
  // Lets a later report of saved text remove this draft.
  draft_on_disk_ = true;
  to_return_ = ReturnedDocument{path_, std::move(draft->text), false, kRestoredStatus};
  if (watch_) watch_(real_path());
}

std::optional<std::string> DocumentSession::take_problem() {
  if (problem_.empty()) return std::nullopt;
  std::string problem = std::move(problem_);
  // A moved-from string has unspecified content, and the empty test above needs a truly empty one.
  problem_.clear();
  problem_said_ = true;
  return problem;
}

Answer DocumentSession::update_draft(const json& args, Clock::time_point now) {
  bool accepted = true;
  if (!args.is_object()) return reject_with("invalid args for command `update_draft`");
  // A report without the member counts as saved.
  bool saved = args.value("saved", true);
  // The page may drop the path (New), never name one: paths come from what
  // Open and Save were given.
  if (auto path = args.find("path"); path != args.end() && path->is_null() && path_) {
    set_document_file(std::nullopt);
  }
  bool text_changed = false;
  if (auto text = args.find("text"); text != args.end() && text->is_string()) {
    auto units = std::make_shared<std::u16string>();
    append_utf16(*units, text->get_ref<const std::string&>());
    copy_->text = std::move(units);
    text_changed = true;
  } else if (auto changes = args.find("changes"); changes != args.end()) {
    // Changes need a copy to build on; without one, or when they do not fit, the copy is dropped.
    std::optional<std::u16string> after;
    if (copy_->text) after = apply_changes(*copy_->text, *changes);
    if (after) {
      copy_->text = std::make_shared<const std::u16string>(std::move(*after));
      text_changed = true;
    } else {
      copy_->text.reset();
    }
  }
  // The length the page counts is the check that both copies agree.
  auto length = args.find("length");
  // Lengths are in UTF-16 units, so "a" followed by U+1F600 counts 3. A missing length counts as a
  // disagreement, even when the report brought no text.
  if (copy_->text && (length == args.end() || !is_count(*length) ||
                      length->get<size_t>() != copy_->text->size())) {
    copy_->text.reset();
  }
  if (!copy_->text && !saved) accepted = false;

  // first_unwritten_ stays at the start of the unwritten stretch while last_change_ moves with
  // each edit; write_if_due measures from both.
  if (saved != saved_ || (text_changed && !saved)) {
    if (!unwritten_) first_unwritten_ = now;
    unwritten_ = true;
    last_change_ = now;
  }
  saved_ = saved;

  // A failed write is said once, on the next answer.
  if (writer_ && !problem_said_) {
    if (std::optional<std::string> failure = writer_->take_failure()) {
      problem_ = kDraftsUnavailable + *failure;
    }
  }
  json answer = {{"accepted", accepted}};
  if (!problem_said_) {
    if (std::optional<std::string> problem = take_problem()) answer["problem"] = *problem;
  }
  // A problem text may hold bytes that are not UTF-8, on which a plain dump would throw; they are
  // replaced instead.
  return Answer{true, answer.dump(-1, ' ', false, json::error_handler_t::replace)};
}

Answer DocumentSession::take_draft() {
  std::string out = "{\"document\":";
  if (to_return_) {
    // Worked out now and not when the document was stored, because the copy may have been dropped
    // since.
    bool held = copy_->text != nullptr;
    out += encode_returned(*to_return_, held);
    to_return_.reset();
  } else {
    out += "null";
  }
  if (std::optional<std::string> problem = problem_said_ ? std::nullopt : take_problem()) {
    out += ",\"problem\":";
    append_json_string(out, *problem);
  }
  out += "}";
  return Answer{true, std::move(out)};
}

void DocumentSession::write_if_due(Clock::time_point now) {
  if (!unwritten_ || !store_) return;
  // The jobs hold this raw pointer, so the writer must finish before the store goes; finish and
  // the destructor keep that order.
  documents::DraftStore* store = store_.get();
  if (saved_) {
    unwritten_ = false;
    // With no draft written there is nothing to remove.
    if (!draft_on_disk_) return;
    draft_on_disk_ = false;
    writer_->submit([store] { return store->remove(); });
    return;
  }
  // Waits for a pause in the edits, but steady typing cannot put the write off beyond
  // kDraftLongest after the first unwritten change.
  if (now - last_change_ < kDraftPause && now - first_unwritten_ < kDraftLongest) return;
  if (!copy_->text) return;  // the page sends the text; the next update brings it
  unwritten_ = false;
  draft_on_disk_ = true;
  // The job owns its snapshot, path and fingerprint, so later edits or a newly opened document
  // cannot alter what it writes. The conversion to UTF-8 also happens in the job.
  std::shared_ptr<const std::u16string> text = copy_->text;
  writer_->submit([store, text, path = real_path(), file = file_] {
    return store->write(documents::Draft{path, to_utf8(*text), file});
  });
}

void DocumentSession::write_now_and_wait() {
  if (!writer_) return;
  // This time makes the elapsed pause exactly kDraftPause, which is no longer less than the limit,
  // so the write is due at once.
  if (unwritten_) write_if_due(last_change_ + kDraftPause);
  writer_->wait_until_idle();
}

// Afterwards reports are still answered, but write_if_due finds no store and writes nothing.
void DocumentSession::finish() {
  write_now_and_wait();
  writer_.reset();
  store_.reset();
}

// Picks what take_draft will return to the page: the copy with its saved state, else the file read
// again, which counts as saved, else an empty document.
void DocumentSession::page_lost() {
  if (copy_->text) {
    to_return_ = ReturnedDocument{path_, to_utf8(*copy_->text), saved_, kRecoveredStatus};
    return;
  }
  if (path_) {
    Result<std::optional<documents::DocumentRecord>> reopened = open_again();
    if (reopened && reopened.value()) {
      to_return_ = ReturnedDocument{reopened.value()->path, std::move(reopened.value()->text), true,
                                    kRecoveredStatus};
      return;
    }
  }
  to_return_ = ReturnedDocument{std::nullopt, "", true, kRecoveredStatus};
}

void DocumentSession::set_document_file(const std::optional<std::string>& path) {
  // Compared before path_ is overwritten. The fingerprint is renewed even for the same path, since
  // a save changes the file, but the watcher hears only of a move.
  bool moved = path != path_;
  path_ = path;
  std::optional<std::string> real = real_path();
  file_ = real ? documents::fingerprint_of(*real) : std::nullopt;
  if (moved && watch_) watch_(real);
}

documents::DiskChange DocumentSession::disk_change() const {
  std::optional<std::string> real = real_path();
  if (!real) return documents::DiskChange::none;
  return documents::disk_change(file_, documents::fingerprint_of(*real));
}

// The page's text for a path is mapped to the exact path where the chosen documents know it;
// otherwise it is used as it stands.
std::optional<std::string> DocumentSession::real_path() const {
  if (!path_) return std::nullopt;
  if (chosen_) {
    if (std::optional<std::string> exact = chosen_->path_of(*path_)) return exact;
  }
  return path_;
}

Result<std::optional<documents::DocumentRecord>> DocumentSession::open_again() {
  std::optional<std::string> real = real_path();
  if (!real) return std::optional<documents::DocumentRecord>();
  auto chosen = chosen_ ? chosen_ : std::make_shared<documents::ChosenDocuments>();
  // Builds a one-time reader and calls it at once, so reopening takes the same route as a document
  // named at launch.
  return take_launch_document_once(*real, chosen)();
}

// The returned commands capture this session and must not be called after it is gone.
DocumentCommands DocumentSession::wrap(DocumentCommands commands) {
  chosen_ = commands.chosen;
  // A failure or a cancelled dialog passes through and leaves the session's document as it was.
  auto remember = [this](Result<std::optional<documents::DocumentRecord>> outcome) {
    if (outcome && outcome.value()) {
      // A new document: the page sends its text again once it changes.
      copy_->text.reset();
      set_document_file(outcome.value()->path);
    }
    return outcome;
  };
  // The old function is captured before the member is replaced, so the new one calls it and not
  // itself.
  commands.open_document = [open = commands.open_document, remember](system::FileDialogs& dialogs) {
    return remember(open(dialogs));
  };
  if (commands.take_launch_document) {
    commands.take_launch_document = [take = commands.take_launch_document, remember] {
      return remember(take());
    };
  }
  commands.save_document =
      [this, save = commands.save_document](
          system::FileDialogs& dialogs, const std::optional<std::string>& path,
          std::string text) -> Result<std::optional<documents::DocumentRecord>> {
    // Only a save to the path already held asks; a new name skips the question.
    if (path && path == path_ && disk_change() == documents::DiskChange::changed) {
      // With no separator, npos + 1 wraps to 0 and the whole path is the name.
      std::string name = path->substr(path->find_last_of("/\\") + 1);
      system::Question question{"“" + name + "”已被其他程序修改", {"覆盖", "取消"}, 1};
      // Only answer 0, the first button, goes on to save; any other returns before the file is
      // touched.
      if (dialogs.ask(question) != 0) return fail(kChangedOnDiskRefusal);
    }
    Result<std::optional<documents::DocumentRecord>> outcome = save(dialogs, path, std::move(text));
    // The copy stays, unlike after Open: saving leaves the text alone, so the page's next changes
    // still fit.
    if (outcome && outcome.value()) set_document_file(outcome.value()->path);
    return outcome;
  };
  commands.reload_document = [this]() -> Result<std::optional<documents::DocumentRecord>> {
    if (!path_) return std::optional<documents::DocumentRecord>();
    // Dropped because the page is about to get the file's text, which later changes will build on.
    copy_->text.reset();
    Result<std::optional<documents::DocumentRecord>> outcome = open_again();
    if (outcome && outcome.value()) {
      std::optional<std::string> real = real_path();
      // The path is unchanged, so only the fingerprint is renewed and the watcher is left alone.
      file_ = real ? documents::fingerprint_of(*real) : std::nullopt;
    }
    return outcome;
  };
  commands.update_draft = [this](const json& args) { return update_draft(args, Clock::now()); };
  commands.take_draft = [this] { return take_draft(); };
  return commands;
}

}  // namespace quillmere::app
