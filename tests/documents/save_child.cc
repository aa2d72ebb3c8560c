// Saves a document of a given size and fill byte, for the crash test to kill
// at random moments. Usage: save_child PATH SIZE FILL
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents/commands.h"

namespace {

class NoDialogs : public quillmere::system::FileDialogs {
 public:
  quillmere::Result<std::optional<std::string>> pick_file(
      const quillmere::system::FileFilter&) override {
    return std::optional<std::string>();
  }
  quillmere::Result<std::optional<std::string>> save_file(const quillmere::system::FileFilter&,
                                                          std::string_view) override {
    return std::optional<std::string>();
  }
  size_t ask(const quillmere::system::Question& question) override { return question.cancel; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string text(std::strtoull(argv[2], nullptr, 10), argv[3][0]);
  NoDialogs dialogs;
  auto saved = quillmere::documents::save_document(dialogs, std::string(argv[1]), std::move(text));
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    return 1;
  }
  return 0;
}
