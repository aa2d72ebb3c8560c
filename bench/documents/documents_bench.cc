// Figures for the document services: open of large documents against a bare
// read, saves of growing size, and an image at the size limit with the Base64
// encoder next to OpenSSL's. Files are in the page cache after the first
// pass; every figure is the best of a few runs.
#include <fcntl.h>
#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#ifdef QUILLMERE_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

#include "documents/base64.h"
#include "documents/commands.h"
#include "encoding/decode_document.h"
#include "support/stand_ins.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the smallest time, since other load on the machine can only lengthen a run, and a slow
// first pass drops out. The callbacks write into captured variables, which afterwards hold the
// last run's result, not the fastest one's.
double best_ms(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto started = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  return best;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string bare_read(const std::string& path) {
  int file = open(path.c_str(), O_RDONLY);
  // Seeking to the end yields the file's length and leaves the position there. The pread below
  // names offset 0 itself, so it still starts at the beginning, where a plain read would return
  // nothing.
  std::string bytes(static_cast<size_t>(lseek(file, 0, SEEK_END)), '\0');
  pread(file, bytes.data(), bytes.size(), 0);
  close(file);
  return bytes;
}

// About `size` bytes of Chinese and ASCII Markdown, in UTF-8.
std::string sample_document(size_t size) {
  const std::string line = "## 第一章 快速的本地编辑器\n这是一段中文正文, with some ASCII words "
                           "and `code` 以及更多的文字。\n\n";
  // Whole lines are appended, so no character is split and the result passes the requested size by
  // less than one line. The reserve covers that overshoot.
  std::string text;
  text.reserve(size + line.size());
  while (text.size() < size) text += line;
  return text;
}

std::string to_gbk(const std::string& utf8) {
  iconv_t converter = iconv_open("GBK", "UTF-8");
  // The input's size is room enough: ASCII stays one byte, two-byte sequences take at most two,
  // and Chinese characters shrink from three to two. For 中文, 6 bytes go in, 4 come out, out_left
  // ends at 2 and the resize below leaves 4.
  std::string gbk(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* out = gbk.data();
  size_t out_left = gbk.size();
  iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  gbk.resize(gbk.size() - out_left);
  return gbk;
}

}  // namespace

int main() {
  const char* base = getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/quillmere-bench-XXXXXX";
  // mkdtemp overwrites the six X's in place, so folder must be a writable string and from here on
  // holds the real directory name.
  if (!mkdtemp(folder.data())) return 1;
  const size_t kMiB = 1024 * 1024;

  std::printf("open_document (100 MB, best of 3)\n");
  std::string utf8 = sample_document(100 * kMiB);
  const std::pair<const char*, std::string> documents[] = {{"UTF-8", utf8},
                                                           {"GBK", to_gbk(utf8)}};
  for (const auto& [label, bytes] : documents) {
    std::string path = folder + "/" + label + ".md";
    write_bytes(path, bytes);
    double read_ms = best_ms(3, [&] { bare_read(path); });
    std::string encoding;
    double open_ms = best_ms(3, [&] {
      quillmere::testing_support::ChosenFile dialogs(path);
      auto opened = quillmere::documents::open_document(dialogs);
      // A failure does not stop the program: its message takes the encoding's place in the printed
      // line.
      encoding = opened ? opened.value()->encoding : "failed: " + opened.error();
    });
    double decode_ms = best_ms(3, [&] { quillmere::encoding::decode_document(bytes); });
    std::printf("  %-5s %6.1f MB: open %8.1f ms, bare read %7.1f ms, ratio %5.2f (read as %s; "
                "decoding alone %.1f ms)\n",
                label, bytes.size() / 1e6, open_ms, read_ms, open_ms / read_ms, encoding.c_str(),
                decode_ms);
    unlink(path.c_str());
  }
  utf8.clear();
  utf8.shrink_to_fit();

  std::printf("save_document (best of 3, includes the flush to disk)\n");
  for (size_t megabytes : {1, 10, 100}) {
    std::string path = folder + "/saved.md";
    std::string text = sample_document(megabytes * kMiB);
    double save_ms = best_ms(3, [&] {
      quillmere::testing_support::ChosenFile dialogs(path);
      auto saved = quillmere::documents::save_document(dialogs, path, text);
      if (!saved) std::printf("  failed: %s\n", saved.error().c_str());
    });
    std::printf("  %3zu MiB: %8.1f ms\n", megabytes, save_ms);
    unlink(path.c_str());
  }

  std::printf("read_image_data (20 MiB, best of 5)\n");
  std::string image(20 * kMiB, '\0');
  std::mt19937_64 random(7);
  // 2,621,440 steps of 8 bytes fill the 20 MiB exactly. With a size not divisible by 8, the bound
  // would keep memcpy inside the string and leave up to 7 zero bytes at the end.
  for (size_t i = 0; i + 8 <= image.size(); i += 8) {
    uint64_t value = random();
    std::memcpy(image.data() + i, &value, 8);
  }
  image.replace(0, 3, "\xFF\xD8\xFF");  // a picture is read only with its type's signature
  std::string image_path = folder + "/photo.jpg";
  write_bytes(image_path, image);
  double image_ms = best_ms(5, [&] {
    auto url = quillmere::documents::read_image_data(image_path);
    if (!url) std::printf("  failed: %s\n", url.error().c_str());
  });
  std::printf("  whole command: %7.1f ms\n", image_ms);
  // 20,971,520 bytes become 6,990,507 groups of four characters, 27,962,028 in all. The extra byte
  // is for the terminating zero that EVP_EncodeBlock writes after its text into this same buffer.
  std::string encoded(quillmere::documents::base64_length(image.size()) + 1, '\0');
  double ours_ms =
      best_ms(5, [&] { quillmere::documents::base64_encode_into(image, encoded.data()); });
  // Bytes / 1e3 / ms equals millions of bytes a second: 20,971,520 bytes in 10 ms print as 2097
  // MB/s.
  std::printf("  Base64 (ours):              %7.1f ms, %7.0f MB/s\n", ours_ms,
              image.size() / 1e3 / ours_ms);
#ifdef QUILLMERE_HAVE_OPENSSL
  double openssl_ms = best_ms(5, [&] {
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                    reinterpret_cast<const unsigned char*>(image.data()),
                    static_cast<int>(image.size()));
  });
  std::printf("  Base64 (EVP_EncodeBlock):   %7.1f ms, %7.0f MB/s\n", openssl_ms,
              image.size() / 1e3 / openssl_ms);
#endif
  unlink(image_path.c_str());
  // rmdir removes only an empty directory, which is why each test above unlinks its own file.
  rmdir(folder.c_str());
  return 0;
}
