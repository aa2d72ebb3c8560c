// Saves a document of a given size and fill byte, for the crash test to kill
// at random moments. Usage: save_child PATH SIZE FILL
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents/commands.h"
#include "support/stand_ins.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string text(std::strtoull(argv[2], nullptr, 10), argv[3][0]);
  quillmere::testing_support::NoDialogs dialogs;
  auto saved = quillmere::documents::save_document(dialogs, std::string(argv[1]), std::move(text));
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    return 1;
  }
  return 0;
}
