// The window keeps the documents its user chose by their exact paths: a
// name that is not UTF-8 opens and saves as itself, a path the user never
// chose is not written, and pictures are found in the real folder. Real
// files through the command handler and the document module.
#include "documents/chosen_documents.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <chrono>
#include <new>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../documents/test_support.h"
#include "app/access_control.h"
#include "app/command_handler.h"
#include "app/configuration.h"
#include "app/navigation_policy.h"
#include "bridge/bridge.h"
#include "bridge/frame_format.h"
#include "documents/messages.h"

namespace quillmere::app {
namespace {

using documents::ChosenDocuments;
using nlohmann::json;
namespace doc_testing = documents::testing;

// The UTF-8 bytes of U+FFFD, the character shown in place of a byte that cannot be decoded.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// A byte E9 is an accented letter in Latin-1 but not valid UTF-8 before "/" or ".", so add() turns
// each one into a replacement character and returns that text. path_of() goes the other way by
// looking the text up. It cannot compute the path, since the lost byte is not in the text.
TEST(ChosenDocuments, MapsThePagesTextBackToTheExactPath) {
  ChosenDocuments chosen;
  const std::string latin1 = "/data/caf\xE9/caf\xE9.md";
  const std::string text = std::string("/data/caf") + kReplacement + "/caf" + kReplacement + ".md";
  EXPECT_EQ(chosen.add(latin1), text);
  EXPECT_EQ(chosen.add("/notes/plain.md"), "/notes/plain.md");
  EXPECT_EQ(chosen.path_of(text), latin1);
  EXPECT_EQ(chosen.path_of("/notes/plain.md"), "/notes/plain.md");
  EXPECT_EQ(chosen.path_of("/notes/other.md"), std::nullopt);
  // Texts match byte for byte: ".MD" is a different document from ".md" and finds nothing.
  EXPECT_EQ(chosen.path_of(std::string("/data/caf") + kReplacement + "/caf\xEF\xBF\xBD.MD"),
            std::nullopt);

  // [row, text the page resolved, path read]
  const std::string folder_text = std::string("/data/caf") + kReplacement + "/";
  // path_near() exchanges the folder part of a chosen document's text for the real folder and
  // leaves the rest as written, so a replacement character in the picture's own name stays. A path
  // outside that folder comes back unchanged. The match has to end at a slash, or the folder whose
  // name goes on with "s" would be rewritten too.
  const struct {
    const char* row;
    std::string text;
    std::string path;
  } rows[] = {
      {"beside the document", folder_text + "a.png", "/data/caf\xE9/a.png"},
      {"below it", folder_text + "img/a.png", "/data/caf\xE9/img/a.png"},
      {"its own name kept as the page wrote it", folder_text + "x" + kReplacement + ".png",
       "/data/caf\xE9/x" + std::string(kReplacement) + ".png"},
      {"above it", "/data/b.png", "/data/b.png"},
      {"another folder", "/notes/img/b.png", "/notes/img/b.png"},
      {"a folder that only begins alike", std::string("/data/caf") + kReplacement + "s/a.png",
       std::string("/data/caf") + kReplacement + "s/a.png"},
  };
  for (const auto& row : rows) EXPECT_EQ(chosen.path_near(row.text), row.path) << row.row;

  // The page can only mean the last document of a text.
  EXPECT_EQ(chosen.add("/data/caf\xE9/caf\xE8.md"), text);
  // E8 and E9 are both undecodable, so the two names collapse into one text and the later add()
  // replaces the earlier path.
  EXPECT_EQ(chosen.path_of(text), "/data/caf\xE9/caf\xE8.md");
}

// A Latin-1 file and a look-alike whose name is the UTF-8 of its label.
struct LookAlikes {
  // Members are initialised in the order they are declared, so the folder must stay first: the
  // paths below are built from it.
  doc_testing::ScratchFolder folder;
  std::string latin1 = folder / "caf\xE9.md";
  std::string look_alike = folder / (std::string("caf") + kReplacement + ".md");
  // The label of one file is the exact path of the other. A save that used the label as a path
  // would overwrite the look-alike, which is what the tests watch for.
  std::string label = look_alike;  // what the page shows for latin1

  LookAlikes() {
    // The two contents differ, so reading a file back tells which one was touched.
    doc_testing::write_file(latin1, "old text");
    doc_testing::write_file(look_alike, "look-alike");
  }
};

Answer call(std::string_view name, json args, system::FileDialogs& dialogs,
            const DocumentCommands& commands) {
  std::optional<Answer> answer = handle_command(name, args, dialogs, commands);
  // An ASSERT cannot be used in a function that returns a value, so an unhandled command is
  // recorded here and a default Answer returned instead of reading an empty optional.
  EXPECT_TRUE(answer);
  return answer ? *answer : Answer{};
}

void save_and_check(const LookAlikes& files, system::FileDialogs& dialogs,
                    const DocumentCommands& commands) {
  // The page sends back the label, as it knows no other name. The edit must reach the Latin-1 file
  // and the answer must still carry the label, so that the next save works the same way.
  Answer saved = call("save_document", {{"path", files.label}, {"text", "edited"}}, dialogs, commands);
  ASSERT_TRUE(saved.ok) << saved.json;
  EXPECT_EQ(json::parse(saved.json)["path"], files.label);
  EXPECT_EQ(doc_testing::read_file(files.latin1), "edited");
  EXPECT_EQ(doc_testing::read_file(files.look_alike), "look-alike");
  // Still two files: the save left no third one behind under another name.
  EXPECT_EQ(doc_testing::names_in(files.folder.path()).size(), 2u);
}

TEST(ChosenDocuments, ALatin1NameOpenedInTheDialogSavesAsItself) {
  LookAlikes files;
  // One commands object serves both the open and the save, so that a path chosen in the first can
  // be known in the second.
  DocumentCommands commands = DocumentCommands::from_document_module();
  testing_support::ScriptedDialogs dialogs{std::optional(files.latin1)};
  Answer opened = call("open_document", json::object(), dialogs, commands);
  ASSERT_TRUE(opened.ok) << opened.json;
  EXPECT_EQ(json::parse(opened.json)["path"], files.label);
  EXPECT_EQ(json::parse(opened.json)["text"], "old text");
  save_and_check(files, dialogs, commands);
  // No Save dialog was asked, so the label was recognised as a document already chosen.
  EXPECT_EQ(dialogs.saves, 0);
}

TEST(ChosenDocuments, ALatin1NameFromTheCommandLineSavesAsItself) {
  LookAlikes files;
  // The launch path is handed over when the commands are made. Taking the launch document counts
  // as choosing it, just as picking it in a dialog does.
  DocumentCommands commands = DocumentCommands::from_document_module(files.latin1);
  testing_support::ScriptedDialogs dialogs;
  Answer opened = call("take_launch_document", json::object(), dialogs, commands);
  ASSERT_TRUE(opened.ok) << opened.json;
  EXPECT_EQ(json::parse(opened.json)["path"], files.label);
  save_and_check(files, dialogs, commands);
  EXPECT_EQ(dialogs.saves + dialogs.picks, 0);
}

TEST(ChosenDocuments, APathTheWindowNeverChoseIsNotWritten) {
  // The look-alike exists and can be written, but no call here has chosen it. Being on disk is not
  // enough.
  LookAlikes files;
  DocumentCommands commands = DocumentCommands::from_document_module();
  const json args = {{"path", files.look_alike}, {"text", "from the page"}};

  // It asks the Save dialog, suggesting the name; cancelled, nothing is written.
  testing_support::ScriptedDialogs cancelled;
  Answer answer = call("save_document", args, cancelled, commands);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "null");
  EXPECT_EQ(cancelled.saves, 1);
  EXPECT_EQ(cancelled.last_suggested_name, std::string("caf") + kReplacement + ".md");

  // Without a dialog to ask (no user at hand), it fails with the dialog's message.
  testing_support::ScriptedDialogs unavailable{fail("URL is not a valid path")};
  // The same commands are used after the cancelled dialog. That this call asks again, and fails
  // with the dialog's message, shows that cancelling did not make the path a chosen one.
  answer = call("save_document", args, unavailable, commands);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(json::parse(answer.json), "URL is not a valid path");
  EXPECT_EQ(doc_testing::read_file(files.look_alike), "look-alike");
  EXPECT_EQ(doc_testing::read_file(files.latin1), "old text");

  // The user picks it in the dialog: then it is written and held.
  testing_support::ScriptedDialogs picked{std::optional(files.look_alike)};
  answer = call("save_document", args, picked, commands);
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(doc_testing::read_file(files.look_alike), "from the page");
  answer = call("save_document", {{"path", files.look_alike}, {"text", "again"}}, picked, commands);
  // The count stays at 1 after the second save: the pick in the dialog made the path known, so the
  // same path is now written without asking.
  EXPECT_EQ(picked.saves, 1);
  EXPECT_EQ(doc_testing::read_file(files.look_alike), "again");
  EXPECT_EQ(doc_testing::read_file(files.latin1), "old text");
}

TEST(ChosenDocuments, PicturesAreFoundInTheRealFolder) {
  doc_testing::ScratchFolder folder;
  // The folder, not the file, has the undecodable name here, so the picture's path is affected
  // although "a.png" itself is plain.
  const std::string real = folder / "caf\xE9";
  ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
  doc_testing::write_file(real + "/doc.md", "![a](a.png)");
  // These eight bytes are the PNG signature, and the expected data URL below is their base64 form.
  doc_testing::write_file(real + "/a.png", "\x89PNG\r\n\x1A\n");
  DocumentCommands commands = DocumentCommands::from_document_module();
  testing_support::ScriptedDialogs dialogs{std::optional(real + "/doc.md")};
  Answer opened = call("open_document", json::object(), dialogs, commands);
  ASSERT_TRUE(opened.ok) << opened.json;
  std::string document = json::parse(opened.json)["path"];
  // Built as the page would do it, from the label up to its last slash. The resulting path
  // contains the replacement character and names no folder on disk, so the picture is found only
  // if the folder is mapped back.
  std::string picture = document.substr(0, document.rfind('/')) + "/a.png";
  Answer answer = call("read_image_data", {{"path", picture}}, dialogs, commands);
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(json::parse(answer.json), "data:image/png;base64,iVBORw0KGgo=");
}

TEST(FramedCalls, AClaimOverTheCapIsRefusedWithoutTouchingIt) {
  // The limit itself is allowed, and one byte more is not.
  EXPECT_TRUE(bridge::framed_length_allowed(bridge::kFramedCallLimit));
  EXPECT_FALSE(bridge::framed_length_allowed(bridge::kFramedCallLimit + 1));
  EXPECT_FALSE(bridge::framed_length_allowed(std::uint64_t{1} << 30));
  // A body of 1 GiB that is never backed: any read of it would fault.
  constexpr size_t kGiB = size_t{1} << 30;
  // PROT_NONE makes any access fault, so the decoder can survive this body only by judging its
  // size before looking for the length at its end.
  void* reserved = mmap(nullptr, kGiB, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // mmap reports failure as MAP_FAILED, not as a null pointer.
  ASSERT_NE(reserved, MAP_FAILED);
  auto started = std::chrono::steady_clock::now();
  Result<bridge::BridgeCall> call = bridge::decode_framed_call(
      std::string_view(static_cast<const char*>(reserved), kGiB), "main", true);
  auto took = std::chrono::steady_clock::now() - started;
  // Unmapped before the assertions, so a failed one cannot leave the range reserved.
  munmap(reserved, kGiB);
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error(), "bridge message is malformed");
  EXPECT_LT(took, std::chrono::milliseconds(10));
  // A header over its own limit is refused as well.
  std::string header(bridge::kFramedHeaderLimit + 1, ' ');
  std::string body = header + "\n" + std::to_string(header.size());
  EXPECT_FALSE(bridge::decode_framed_call(body, "main", true));
}

class NoServices : public bridge::ServiceCommands {
 public:
  std::optional<Answer> run(std::string_view, const json&) override { return std::nullopt; }
};

// The command throws for the first path, and then the reply carrying the failure throws once as
// well. The bridge must still settle that call with a failed answer, and the second call must run
// normally.
TEST(Bridge, AnAllocationFailureAnswersTheCallAndTheNextCallsGoOn) {
  Result<AccessControl> access =
      AccessControl::resolve(compiled_permission_definitions(), compiled_capability());
  ASSERT_TRUE(access);
  testing_support::ScriptedDialogs dialogs;
  NoServices services;
  DocumentCommands commands;
  commands.read_image_data = [](const std::string& path) -> Result<std::string> {
    if (path == "/huge.png") throw std::bad_alloc();
    return std::string("data:image/png;base64,");
  };
  bridge::Bridge bridge(access.value(), dialogs, services, commands);
  std::vector<Answer> answers;
  int failed_replies = 0;
  for (const char* path : {"/huge.png", "/small.png"}) {
    bridge::BridgeCall call;
    call.name = "read_image_data";
    call.args = {{"path", path}};
    call.window_label = "main";
    call.from_app_origin = true;
    // The first reply cannot be built either, as under memory pressure.
    bridge.deliver(std::move(call), [&](Answer answer) {
      // True for the first reply alone. For "/huge.png" the first attempt throws and the second is
      // stored as answers[0]; "/small.png" then gives answers[1].
      if (answers.empty() && failed_replies == 0) {
        ++failed_replies;
        throw std::bad_alloc();
      }
      answers.push_back(std::move(answer));
    });
  }
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_TRUE(answers[1].ok);
  EXPECT_EQ(answers[1].json, "\"data:image/png;base64,\"");
}

// A query field is dropped when its name is attach or attachment, whatever the letter case and
// after percent-decoding: "%61ttach" is "attach". A value that contains the word stays, as in
// "subject=attach%3D1". The question mark goes when no field is left. Other schemes pass
// unchanged, even with a field of that name.
TEST(LinkForSystem, MailLinksLoseTheirAttachments) {
  const struct {
    const char* uri;
    const char* handed;
  } rows[] = {
      {"mailto:x@example.invalid?attach=/etc/passwd", "mailto:x@example.invalid"},
      {"mailto:x@example.invalid?subject=Hi&attach=/etc/passwd&body=b",
       "mailto:x@example.invalid?subject=Hi&body=b"},
      {"MAILTO:x@example.invalid?Attachment=%2Fetc%2Fpasswd", "MAILTO:x@example.invalid"},
      {"mailto:x@example.invalid?%61ttach=/etc/passwd&cc=y@example.invalid",
       "mailto:x@example.invalid?cc=y@example.invalid"},
      {"mailto:x@example.invalid?ATTACH", "mailto:x@example.invalid"},
      {"mailto:x@example.invalid?subject=attach%3D1", "mailto:x@example.invalid?subject=attach%3D1"},
      {"mailto:x@example.invalid", "mailto:x@example.invalid"},
      {"https://example.com/?attach=1", "https://example.com/?attach=1"},
  };
  for (const auto& row : rows) EXPECT_EQ(link_for_system(row.uri), row.handed) << row.uri;
}

}  // namespace
}  // namespace quillmere::app
