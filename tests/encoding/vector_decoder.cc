// Decodes many test vectors in one run for the browser comparison.
// Reads lines "LABEL HEXBYTES" on standard input; writes, for each, a line
// "HEXUTF8 R" where R is 1 when the decoder replaced anything, else 0.
#include <cstdio>
#include <iostream>
#include <string>

#include "encoding/whatwg.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  std::string line, bytes, out;
  static const char kDigits[] = "0123456789abcdef";
  while (std::getline(std::cin, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) {
      std::cerr << "vector_decoder: malformed line\n";
      return 2;
    }
    const auto encoding = quillmere::encoding::encoding_for_label(line.substr(0, space));
    if (!encoding) {
      std::cerr << "vector_decoder: unknown label " << line.substr(0, space) << "\n";
      return 2;
    }
    bytes.clear();
    for (size_t i = space + 1; i + 1 < line.size(); i += 2) {
      bytes.push_back(static_cast<char>(hex_value(line[i]) * 16 + hex_value(line[i + 1])));
    }
    const quillmere::encoding::Decoded decoded = quillmere::encoding::decode(*encoding, bytes);
    out.clear();
    for (unsigned char c : decoded.text) {
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
    out.push_back(' ');
    out.push_back(decoded.replaced ? '1' : '0');
    out.push_back('\n');
    std::cout << out;
  }
  return 0;
}
