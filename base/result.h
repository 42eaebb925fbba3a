// The error convention of the readers and the tools: a value, or what went
// wrong and at which offset of the input. A step that yields nothing but
// success returns a Status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace velmora::base {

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

// Success with no value, or the reason it failed.
template <>
struct Result<void> {
  bool ok = false;
  Error error;
  explicit operator bool() const { return ok; }
  static Result Fail(std::string what, uint64_t where) { return Result{false, Error{std::move(what), where}}; }
  static Result Fail(Error error) { return Result{false, std::move(error)}; }
  static Result Ok() { return Result{true, {}}; }
};

using Status = Result<void>;

}  // namespace velmora::base
