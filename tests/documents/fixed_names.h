// A scripted source of temporary names, for tests on any host.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "documents/temporary_name.h"

namespace quillmere::documents::testing {

// Gives the names it was set up with, then repeats the last one.
class FixedNames : public TemporaryNameSource {
 public:
  explicit FixedNames(std::vector<std::string> names) : names_(std::move(names)) {}
  std::string draw() override {
    ++draws;
    std::string name = names_[std::min(next_, names_.size() - 1)];
    ++next_;
    return name;
  }
  int draws = 0;

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
};

}  // namespace quillmere::documents::testing
