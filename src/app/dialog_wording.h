// The words of the file dialogs, the same on every desktop: titles and
// buttons in the page's language, the question before a file is replaced,
// and the failure when the choice is not a local file.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::app {

inline constexpr char kOpenDialogTitle[] = "打开";
inline constexpr char kSaveDialogTitle[] = "另存为";

// Before a file is replaced: the dialog's title, its buttons, and the
// question about the file named `file_name` (the last part of its path, as
// the person sees it).
inline constexpr char kReplaceDialogTitle[] = "确认另存为";
inline constexpr char kCancelLabel[] = "取消";
inline constexpr char kReplaceLabel[] = "替换";
std::string replace_question(std::string_view file_name);

// The title of the boxes the page's questions and messages show in.
inline constexpr char kQuestionTitle[] = "Quillmere";

inline constexpr char kNotAPath[] = "URL is not a valid path";

}  // namespace quillmere::app
