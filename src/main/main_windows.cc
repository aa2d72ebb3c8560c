// The Windows entry: the command line arrives as UTF-16 and is handed on as
// UTF-8, so a file name in any script reaches the program whole.
#include <string>
#include <vector>

#include "main/run_application.h"
#include "system/path_text.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    std::wstring_view units(argv[i]);
    arguments.push_back(quillmere::system::path_text_from_utf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size())));
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  quillmere::main::run_application(argc, pointers.data());
}
