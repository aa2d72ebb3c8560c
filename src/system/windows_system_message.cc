// System messages of Windows hosts: FormatMessageW, in the user's default
// language, turned into UTF-8.
#include <windows.h>

#include <string>

#include "system/path_text.h"
#include "system/system_message.h"

namespace quillmere::system {

std::string system_message(int error_code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error_code), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
      nullptr);
  if (length == 0 || buffer == nullptr) return "Unknown error";
  std::u16string units(reinterpret_cast<const char16_t*>(buffer), length);
  LocalFree(buffer);
  return path_text_from_utf16(units);
}

}  // namespace quillmere::system
