// The words of the file dialogs, the same on every desktop: titles and
// buttons in the page's language, the question before a file is replaced,
// and the failure when the choice is not a local file.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::app {

inline constexpr char kOpenDialogTitle[] = "打开";
inline constexpr char kSaveDialogTitle[] = "另存为";
inline constexpr char kReplaceDialogTitle[] = "确认另存为";
inline constexpr char kCancelLabel[] = "取消";
inline constexpr char kReplaceLabel[] = "替换";
// The title of the boxes the page's questions and messages show in.
inline constexpr char kQuestionTitle[] = "Quillmere";
inline constexpr char kNotAPath[] = "URL is not a valid path";

// Asks whether to replace the existing file named `file_name` (the last
// part of its path, as the person sees it).
std::string replace_question(std::string_view file_name);

}  // namespace quillmere::app
