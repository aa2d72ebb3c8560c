/*
 * Sets the file name, unaltered, between quotation marks in the question.
 */
#include "app/dialog_wording.h"

namespace quillmere::app {

std::string replace_question(std::string_view file_name) {
  return "“" + std::string(file_name) + "”已存在。要替换它吗？";
}

}  // namespace quillmere::app
