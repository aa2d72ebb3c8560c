// System messages of POSIX hosts: strerror_r.
#include <string.h>

#include "system/system_message.h"

namespace quillmere::system {
namespace {

// GNU strerror_r gives a char*; the XSI one an int. Accept either.
[[maybe_unused]] const char* message_from(const char* gnu_result, const char*) {
  return gnu_result;
}
[[maybe_unused]] const char* message_from(int xsi_result, const char* buffer) {
  return xsi_result == 0 ? buffer : "Unknown error";
}

}  // namespace

std::string system_message(int error_code) {
  char buffer[256] = "";
  return message_from(strerror_r(error_code, buffer, sizeof buffer), buffer);
}

}  // namespace quillmere::system
