// Path rules shared by the document commands: which paths are absolute,
// what a path's file name and extension are, which paths name documents, and
// the folder a document lives in.
//
// The rules come in two flavours. Windows paths have drive, UNC, device and
// verbatim prefixes and take both `\` and `/` as separators (only `\` inside a
// verbatim path). POSIX paths are absolute when they begin with `/`, their
// only separator. Both flavours are pure functions over UTF-8 text, so each
// is tested on every host; the commands use kHostPathFlavour.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace quillmere::documents {

enum class PathFlavour { kWindows, kPosix };

#ifdef _WIN32
inline constexpr PathFlavour kHostPathFlavour = PathFlavour::kWindows;
#else
inline constexpr PathFlavour kHostPathFlavour = PathFlavour::kPosix;
#endif

// True when `path` does not depend on a current folder or current drive.
// C:notes\a.md and \notes\a.md are relative under the Windows rules.
// A path holding a NUL character is never absolute: the system would end
// it at the NUL and reach another file than the one the rules looked at.
bool is_absolute_path(std::string_view path, PathFlavour flavour = kHostPathFlavour);

// The last component of `path`, ignoring repeated and trailing separators and
// `.` components. Nothing when the path ends in a prefix, a root or `..`.
std::optional<std::string_view> file_name(std::string_view path,
                                          PathFlavour flavour = kHostPathFlavour);

// The part of the file name after its last `.`; empty when the name ends in
// `.`. Nothing without a file name, without a `.`, or when the only `.` that
// could start it is the name's first character (".md" has no extension).
std::optional<std::string_view> file_extension(std::string_view path,
                                               PathFlavour flavour = kHostPathFlavour);

// `text` with A-Z lower-cased; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// True when the extension is valid UTF-8 and, ASCII-lower-cased, is exactly
// md, markdown or txt.
bool has_document_extension(std::string_view path, PathFlavour flavour = kHostPathFlavour);

// Accepts an absolute path with a document extension; otherwise fails with
// kUnsupportedDocumentPath.
Status check_document_path(std::string_view path, PathFlavour flavour = kHostPathFlavour);

// The path without its file name: C:\notes\a.md gives C:\notes, C:\a.md
// gives C:\, /a.md gives /. Nothing when the path has no file name or
// nothing would be left (a bare relative name such as a.md).
std::optional<std::string> parent_folder(std::string_view path,
                                         PathFlavour flavour = kHostPathFlavour);

}  // namespace quillmere::documents
