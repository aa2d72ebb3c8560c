// The one handler for the page's application commands: picks the command by
// name, takes its arguments, runs it and encodes the outcome. Toolkit-free.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/launch_document.h"
#include "core/result.h"
#include "documents/chosen_documents.h"
#include "documents/document_record.h"
#include "system/file_dialogs.h"

namespace quillmere::app {

// How a call settles the page's promise: `json` is the JSON text of the
// value it resolves with (ok) or rejects with (!ok).
struct Answer {
  bool ok = false;
  std::string json;
  // Members of the value written as null because they repeat a string the
  // call itself carried; the page puts its own string back. Only for calls
  // that came as bytes, whose page keeps what it sent.
  std::vector<std::string> echoed;
};

// The command bodies the handler runs; by default the document module's.
struct DocumentCommands {
  std::function<Result<std::optional<documents::DocumentRecord>>(system::FileDialogs&)>
      open_document;
  std::function<Result<std::optional<documents::DocumentRecord>>(
      system::FileDialogs&, const std::optional<std::string>&, std::string)>
      save_document;
  std::function<Result<std::string>(const std::string&)> read_image_data;
  // Set by the platform, which owns the desktop's handlers; without it the
  // command is not offered.
  std::function<Status(const std::string&)> open_document_link;
  // The document named on the command line, once; unset answers nothing.
  TakeLaunchDocument take_launch_document;
  // The draft kept of unsaved work (document_session.h); unset, the page's
  // reports are accepted and dropped and there is nothing to restore.
  std::function<Answer(const nlohmann::json&)> update_draft;
  std::function<Answer()> take_draft;
  // Reads the open document's file again, after a change on disk.
  std::function<Result<std::optional<documents::DocumentRecord>>()> reload_document;
  // The documents the user chose in this window, which the commands above
  // map the page's paths through. Shared by the copies of one command set;
  // anything that lets the user choose a document (a restored draft) adds it
  // here with ChosenDocuments::add and gives the page the text that returns.
  std::shared_ptr<documents::ChosenDocuments> chosen;

  // The document module's commands, each window's paths held in `chosen`.
  static DocumentCommands from_document_module(
      std::optional<std::string> launch_path = std::nullopt);
};

// The question asked before New or Open drops unsaved text, and the
// answers it gives to the page ("save", "discard", "cancel").
system::Question save_changes_question(const std::optional<std::string>& path);

// Handles one call. Nothing when `name` is not an application command (the
// bridge then answers not-found); otherwise the answer, already encoded.
// Never throws: anything that escapes a command becomes a rejection.
// `sent_as_bytes` names the members of `args` the page sent as bytes; an
// answer that repeats one of them unchanged leaves it out (Answer::echoed).
std::optional<Answer> handle_command(std::string_view name, const nlohmann::json& args,
                                     system::FileDialogs& dialogs, const DocumentCommands& commands,
                                     const std::vector<std::string>& sent_as_bytes = {}) noexcept;

// The bridge's own messages; each names the command.
std::string not_found_message(std::string_view command);
std::string not_allowed_message(std::string_view command);
std::string invalid_arguments_message(std::string_view command, std::string_view member,
                                      std::string_view fault);

// A rejection whose value is the string `message`.
Answer reject_with(std::string_view message);

}  // namespace quillmere::app
