// read_image_data on real files; large files are sparse so the tests stay
// fast.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "documents/base64.h"
#include "documents/commands.h"
#include "documents/image_data.h"
#include "documents/messages.h"
#include "test_support.h"

namespace quillmere::documents {
namespace {

using testing::make_sparse_file;
using testing::ScratchFolder;
using testing::write_file;

// Counts opens and reads, to show which steps touch the file.
class WatchingFileSystem : public system::FileSystemWrapper {
 public:
  // Wraps the host's file system, so the calls act on real files and are only counted on the way.
  WatchingFileSystem() : system::FileSystemWrapper(system::host_file_system()) {}
  system::SystemError status(const std::string& path, system::FileStatus* status) override {
    // Counted before the call is passed on, so an attempt that fails counts too.
    ++statuses;
    return system::FileSystemWrapper::status(path, status);
  }
  system::SystemError open_for_reading(const std::string& path, system::FileHandle* file) override {
    ++opens;
    return system::FileSystemWrapper::open_for_reading(path, file);
  }
  int statuses = 0;
  int opens = 0;
};

// The type in the URL follows the extension in any letter case, and the rest is the Base64 of the
// whole file. FF D8 FF splits into the six-bit values 63, 61, 35, 63, which gives "/9j/".
TEST(ReadImageData, AnswersDataUrlsByExtension) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    std::string url;
  };
  const std::string png = "\x89PNG\r\n\x1A\n";
  // In the b.Jpeg row the literal is split before "ab" because a and b are hex digits and would
  // otherwise be read as part of \xFF. The WebP row gives its length of 12 because a string built
  // from the literal alone would end at the first NUL.
  const Case cases[] = {
      {"Photo.JPG", "\xFF\xD8\xFF", "data:image/jpeg;base64,/9j/"},
      {"a.png", png + "x", "data:image/png;base64,iVBORw0KGgp4"},
      {"b.Jpeg", "\xFF\xD8\xFF" "ab", "data:image/jpeg;base64,/9j/YWI="},
      {"old.gif", "GIF87a", "data:image/gif;base64,R0lGODdh"},
      {"new.gif", "GIF89a", "data:image/gif;base64,R0lGODlh"},
      {"c.WEBP", std::string("RIFF\0\0\0\0WEBP", 12), "data:image/webp;base64,UklGRgAAAABXRUJQ"},
      {"d.bmp", "BM", "data:image/bmp;base64,Qk0="},
      {"a.tar.png", png + "ab", "data:image/png;base64,iVBORw0KGgphYg=="},
  };
  for (const Case& row : cases) {
    std::string path = folder / row.name;
    write_file(path, row.bytes);
    Result<std::string> url = read_image_data(path);
    ASSERT_TRUE(url.has_value()) << row.name << ": " << url.error();
    EXPECT_EQ(url.value(), row.url) << row.name;
  }
}

// What is not a picture of its extension's type answers nothing of its
// bytes: a pseudo file behind a link, text under a picture's name, an empty
// file, another type's signature, a signature cut short.
TEST(ReadImageData, RefusesWhatIsNoPicture) {
  ScratchFolder folder;
  // The link's name has an accepted extension, so the path rules let it through and the refusal
  // has to come from looking at the file.
  ASSERT_EQ(symlink("/proc/self/environ", (folder / "env.png").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/cmdline", (folder / "cmdline.jpg").c_str()), 0);
  write_file(folder / "secret.png", "user=ann\npassword=hunter2\n");
  write_file(folder / "empty.gif", "");
  // A correct PNG signature under a .jpg name: being some known picture is not enough, the
  // signature has to fit the extension.
  write_file(folder / "png.jpg", "\x89PNG\r\n\x1A\n");
  write_file(folder / "short.png", "\x89PNG");
  write_file(folder / "riff.webp", "RIFF\0\0\0\0WAVE");
  const std::string cases[] = {"env.png", "cmdline.jpg", "secret.png", "empty.gif",
                               "png.jpg", "short.png", "riff.webp"};
  for (const std::string& name : cases) {
    Result<std::string> url = read_image_data(folder / name);
    ASSERT_FALSE(url.has_value()) << name;
    // All these cases share one message, so the answer does not tell a pseudo file from an empty
    // or mislabelled one.
    EXPECT_EQ(url.error(), kNotAnImage) << name;
  }
}

TEST(ReadImageData, PseudoFilesAreRefusedWhateverTheyHold) {
  // /sys files report a size of a page and hold text; a sysfs file of
  // another kind could hold anything. The file system decides.
  ScratchFolder folder;
  const char* sys_file = "/sys/kernel/mm/transparent_hugepage/enabled";
  // The file exists only on some Linux systems, so the test is skipped where it cannot be read.
  if (access(sys_file, R_OK) != 0) GTEST_SKIP() << "no " << sys_file;
  ASSERT_EQ(symlink(sys_file, (folder / "sys.bmp").c_str()), 0);
  Result<std::string> url = read_image_data(folder / "sys.bmp");
  ASSERT_FALSE(url.has_value());
  EXPECT_EQ(url.error(), kNotAnImage);
}

// Some of the refused names exist in the folder and others, such as a.jpe and README, do not; they
// get the same answer because the path text alone decides. A relative path is reported as such
// even when its extension is fine, as with pics/a.png.
TEST(ReadImageData, RefusesPathsBeforeTouchingAnyFile) {
  ScratchFolder folder;
  write_file(folder / "a.svg", "<svg/>");
  write_file(folder / ".png", "hidden");
  write_file(folder / "a.png.bak", "x");
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {"pics/a.png", kImagePathNotAbsolute},
      {"a.png", kImagePathNotAbsolute},
      {"", kImagePathNotAbsolute},
      {folder / "a.svg", kUnsupportedImageType},
      {folder / "a.jpe", kUnsupportedImageType},
      {folder / "a.tiff", kUnsupportedImageType},
      {folder / "README", kUnsupportedImageType},
      {folder / "a.", kUnsupportedImageType},
      {folder / ".png", kUnsupportedImageType},
      {folder / "a.png.bak", kUnsupportedImageType},
      {folder.path() + "/..", kUnsupportedImageType},
      {"/", kUnsupportedImageType},
  };
  for (const Case& row : cases) {
    // A new wrapper for each row starts the counts at zero, so a touched file is blamed on the
    // right path.
    WatchingFileSystem file_system;
    Result<std::string> url = read_image_data_with(row.path, file_system);
    ASSERT_FALSE(url.has_value()) << row.path;
    EXPECT_EQ(url.error(), row.message) << row.path;
    // Neither count can be negative, so a sum of zero means both are zero.
    EXPECT_EQ(file_system.statuses + file_system.opens, 0) << row.path;
  }
}

TEST(ReadImageData, SizeLimitIsInclusiveAndLargerFilesAreNotRead) {
  ScratchFolder folder;
  make_sparse_file(folder / "limit.png", kImageSizeLimit);
  {
    // A real signature at the start of the sparse file.
    FILE* file = fopen((folder / "limit.png").c_str(), "r+");
    ASSERT_NE(file, nullptr);
    // The mode "r+" opens without truncating, so these eight bytes replace the first zeros and the
    // file keeps its length at the limit.
    fwrite("\x89PNG\r\n\x1A\n", 1, 8, file);
    fclose(file);
  }
  make_sparse_file(folder / "over.jpg", kImageSizeLimit + 1);

  Result<std::string> at_limit = read_image_data(folder / "limit.png");
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error();
  // With a limit of 20 x 1024 x 1024 = 20971520 bytes, Base64 needs 6990507 groups of four
  // characters, 27962028 in all; the prefix "data:image/png;base64," adds 22.
  EXPECT_EQ(at_limit.value().size(), 27962050u);
  // The 38 characters are the 22 of the prefix and 16 of Base64, which stand for 12 bytes: the
  // signature and the first four zeros after it.
  EXPECT_EQ(at_limit.value().substr(0, 38), "data:image/png;base64,iVBORw0KGgoAAAAA");

  WatchingFileSystem file_system;
  Result<std::string> over = read_image_data_with(folder / "over.jpg", file_system);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), kImageTooLarge);
  // The size comes from the status call, so a file one byte over the limit is refused without
  // being opened.
  EXPECT_EQ(file_system.opens, 0);
}

// Reports a small size, as if the file grew after its size was taken.
class StaleSizeFileSystem : public system::FileSystemWrapper {
 public:
  StaleSizeFileSystem() : system::FileSystemWrapper(system::host_file_system()) {}
  system::SystemError status(const std::string& path, system::FileStatus* status) override {
    system::SystemError error = system::FileSystemWrapper::status(path, status);
    // Only the size is falsified, after the real call; the file's other properties stay true, so
    // it still passes as an ordinary file.
    status->size = 10;
    return error;
  }
  // The size asked of the open file has to be false as well, or a second look after opening would
  // show the real length and the read limit would go untested.
  system::SystemError status_of_open(system::FileHandle file, system::FileStatus* status) override {
    system::SystemError error = system::FileSystemWrapper::status_of_open(file, status);
    status->size = 10;
    return error;
  }
  system::SystemError read(system::FileHandle file, char* buffer, std::size_t capacity,
                   std::size_t* read_bytes) override {
    // Adds up the room offered to each read, apart from the bytes delivered, so that a reader
    // asking for far too much shows up even when it gets little.
    total_asked += capacity;
    system::SystemError error = system::FileSystemWrapper::read(file, buffer, capacity, read_bytes);
    total_read += *read_bytes;
    return error;
  }
  std::size_t total_asked = 0;
  std::size_t total_read = 0;
};

// The reader is told 10 bytes while the file holds three times the limit, so only counting during
// the read can stop it. The file has no PNG signature either, and the expected message shows that
// the size is judged first.
TEST(ReadImageData, AFileThatGrewPastTheLimitIsRefusedWithoutReadingItAll) {
  ScratchFolder folder;
  make_sparse_file(folder / "grown.png", 3 * kImageSizeLimit);
  StaleSizeFileSystem file_system;
  Result<std::string> url = read_image_data_with(folder / "grown.png", file_system);
  ASSERT_FALSE(url.has_value());
  EXPECT_EQ(url.error(), kImageTooLarge);
  // One byte past the limit is enough to prove that the file is too large, and a file of exactly
  // the limit has to remain acceptable, so the read stops there.
  EXPECT_EQ(file_system.total_read, kImageSizeLimit + 1);
  EXPECT_LE(file_system.total_asked, kImageSizeLimit + 1);
}

// The names all carry an accepted extension, so the path rules pass and the system's own failure
// has to reach the caller. The last row uses a plain file as a folder in the middle of the path.
TEST(ReadImageData, FileSystemFailuresGiveTheIoText) {
  ScratchFolder folder;
  ASSERT_EQ(mkdir((folder / "album.png").c_str(), 0755), 0);
  write_file(folder / "file", "not a folder");
  struct Case {
    std::string path;
    const char* text;
  };
  const Case cases[] = {
      {folder / "gone.png", "No such file or directory (os error 2)"},
      {folder / "album.png", "Is a directory (os error 21)"},
      {folder / "file/a.png", "Not a directory (os error 20)"},
  };
  for (const Case& row : cases) {
    Result<std::string> url = read_image_data(row.path);
    ASSERT_FALSE(url.has_value()) << row.path;
    EXPECT_EQ(url.error(), row.text) << row.path;
  }
}

// Each of these could otherwise go wrong in its own way: opening a FIFO for reading waits for a
// writer, /dev/zero never ends, and a socket file cannot be opened. All three have to give the
// same text.
TEST(ReadImageData, WhatIsNoFileFailsAtOnce) {
  ScratchFolder folder;
  ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", (folder / "zero.png").c_str()), 0);
  testing::BoundSocket socket(folder / "socket.png");
  for (const char* name : {"pipe.png", "zero.png", "socket.png"}) {
    Result<std::string> url = read_image_data(folder / name);
    ASSERT_FALSE(url.has_value()) << name;
    EXPECT_EQ(url.error(), "Invalid argument (os error 22)") << name;
  }
}

// The type is taken from the link's name and the bytes from its target: real.bin would be refused
// under its own name, yet the link gives a BMP.
TEST(ReadImageData, FollowsSymbolicLinks) {
  ScratchFolder folder;
  write_file(folder / "real.bin", "BM");
  ASSERT_EQ(symlink((folder / "real.bin").c_str(), (folder / "link.bmp").c_str()), 0);
  Result<std::string> url = read_image_data(folder / "link.bmp");
  ASSERT_TRUE(url.has_value()) << url.error();
  EXPECT_EQ(url.value(), "data:image/bmp;base64,Qk0=");
}

}  // namespace
}  // namespace quillmere::documents
