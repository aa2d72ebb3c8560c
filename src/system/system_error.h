// SystemError: a failed file-system call as a value. It carries the host's
// own code, which the message words, and the portable case callers test, so
// portable code never compares or raises one system's numbers on another.
// Each host's file system sorts its own codes into the cases.
#pragma once

namespace quillmere::system {

// The cases portable code tells apart or raises itself; every other failure
// is kOther and is only worded.
enum class ErrorKind {
  kNone,             // the call succeeded
  kNotFound,         // nothing has that name
  kNameTaken,        // something has that name already
  kLinkLoop,         // too many symbolic links on the way
  kInvalidArgument,  // such as a read of what is no regular file
  kAccessDenied,
  kNotPermitted,  // the call is not allowed to this process at all
  kOther,
};

struct SystemError {
  ErrorKind kind = ErrorKind::kNone;
  int code = 0;  // an errno value on POSIX, a GetLastError() value on Windows

  // True for a failure, so `if (SystemError error = call())` reads as it did.
  explicit operator bool() const { return kind != ErrorKind::kNone; }
  friend bool operator==(const SystemError&, const SystemError&) = default;
};

// The failure the host's own `code` stands for; 0 is success.
SystemError host_error(int code);

// The host's failure for a case portable code finds itself, worded as the
// host words that case.
SystemError host_error(ErrorKind kind);

}  // namespace quillmere::system
