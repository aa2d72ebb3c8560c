// The POSIX host's sorting of errno values into the portable cases, and the
// wording of a case that portable code raises itself.
#include <errno.h>

#include <gtest/gtest.h>

#include "system/io_failure.h"
#include "system/system_error.h"

namespace quillmere::system {
namespace {

TEST(SystemError, PortableCasesTakeTheHostsCodeAndWording) {
  struct Case {
    ErrorKind kind;
    int code;
    const char* text;
  };
  // kOther gathers codes that have no case of their own, here EIO, ENOTDIR and EXDEV. Their
  // messages still differ, so the error must keep the host's code beside the kind. The numbers are
  // Linux's, such as 40 for ELOOP.
  const Case cases[] = {
      {ErrorKind::kNotFound, ENOENT, "No such file or directory (os error 2)"},
      {ErrorKind::kNameTaken, EEXIST, "File exists (os error 17)"},
      {ErrorKind::kLinkLoop, ELOOP, "Too many levels of symbolic links (os error 40)"},
      {ErrorKind::kInvalidArgument, EINVAL, "Invalid argument (os error 22)"},
      {ErrorKind::kAccessDenied, EACCES, "Permission denied (os error 13)"},
      {ErrorKind::kNotPermitted, EPERM, "Operation not permitted (os error 1)"},
      {ErrorKind::kOther, EIO, "Input/output error (os error 5)"},
      {ErrorKind::kOther, ENOTDIR, "Not a directory (os error 20)"},
      {ErrorKind::kOther, EXDEV, "Invalid cross-device link (os error 18)"},
  };
  for (const Case& row : cases) {
    SystemError from_code = host_error(row.code);
    EXPECT_EQ(from_code.kind, row.kind) << row.text;
    EXPECT_EQ(io_failure_text(from_code), row.text);
    // Going from a kind back to a code needs one code per kind. kOther stands for three in this
    // table, so there is no single code to compare with.
    if (row.kind != ErrorKind::kOther) {
      SystemError raised = host_error(row.kind);
      EXPECT_EQ(raised, from_code) << row.text;
      EXPECT_EQ(io_failure_text(raised), row.text);
    }
  }
  // Code 0 and kNone are the values for no error and must test as false, which the rows above do
  // not check.
  EXPECT_FALSE(host_error(0));
  EXPECT_FALSE(host_error(ErrorKind::kNone));
}

}  // namespace
}  // namespace quillmere::system
