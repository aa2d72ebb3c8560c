// Result<T>: a value or a message saying why there is none.
//
// Shaped like std::expected<T, std::string> (has_value, value, error) so the
// standard type can replace it once the toolchain has one. Errors are values:
// nothing in this system throws across a command boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quillmere {

// The error side of a Result: a message for the page or the log.
struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  // Requires has_value().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  // Requires !has_value().
  const std::string& error() const& { return std::get<1>(state_).message; }
  std::string&& error() && { return std::move(std::get<1>(state_).message); }

 private:
  std::variant<T, Failure> state_;
};

// Success without a value.
struct Done {};
using Status = Result<Done>;
inline Status ok() { return Done{}; }

}  // namespace quillmere
