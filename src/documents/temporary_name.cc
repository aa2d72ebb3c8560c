/*
 * Draws temporary names from a generator kept per thread, so threads sharing the one source object
 * need no lock.
 */
#include "documents/temporary_name.h"

#include <random>

namespace quillmere::documents {
namespace {

constexpr char kNameCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

class RandomTemporaryNames final : public TemporaryNameSource {
 public:
  std::string draw() override {
    thread_local std::mt19937_64 generator{seed()};
    // Both bounds are inclusive: sizeof counts 62 characters plus the terminating null, so 63 - 2
    // = 61 is the last index.
    std::uniform_int_distribution<int> pick(0, sizeof kNameCharacters - 2);
    std::string name = ".tmp";
    for (int i = 0; i < 6; ++i) name += kNameCharacters[pick(generator)];
    return name;
  }

 private:
  static std::uint64_t seed() {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
  }
};

}  // namespace

TemporaryNameSource& random_temporary_names() {
  // Never deleted, so it stays usable during static destruction.
  static RandomTemporaryNames* names = new RandomTemporaryNames;
  return *names;
}

}  // namespace quillmere::documents
