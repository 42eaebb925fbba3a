// The error convention of the readers and the builder: a value, or what went
// wrong and at which offset of the input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace velmora::image {

// What went wrong, and at which offset of the input.
struct Error {
  std::string what;
  uint64_t where = 0;
};

// A value or the reason there is none. Never throws.
template <class T>
struct Result {
  std::optional<T> value;
  Error error;
  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
  static Result Fail(std::string what, uint64_t where) { return Result{std::nullopt, Error{std::move(what), where}}; }
  static Result Fail(Error error) { return Result{std::nullopt, std::move(error)}; }
  static Result Ok(T v) { return Result{std::move(v), {}}; }
};

}  // namespace velmora::image
