// Names for the temporary file of a save.
#pragma once

#include <string>

namespace quillmere::documents {

// Draws names of the form ".tmp" + 6 characters from [A-Za-z0-9].
class TemporaryNameSource {
 public:
  virtual ~TemporaryNameSource() = default;
  virtual std::string draw() = 0;
};

// Uniformly random names from a generator seeded once per thread by the
// system's random device.
TemporaryNameSource& random_temporary_names();

}  // namespace quillmere::documents
