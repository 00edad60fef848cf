// One move-only owner for every kind of platform handle: the close function and the
// value that means "none" are template parameters, so each alias is one line.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

template <typename Handle, auto Close, std::intptr_t Invalid = 0>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : handle_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  [[nodiscard]] Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != None(); }
  // Closes what is held and hands out the slot for an API that returns a handle by pointer.
  Handle* put() {
    reset();
    return &handle_;
  }
  [[nodiscard]] Handle release() { return std::exchange(handle_, None()); }
  void reset(Handle h = None()) {
    Handle old = std::exchange(handle_, h);
    if (old != None()) Close(old);
  }

 private:
  static Handle None() {
    if constexpr (std::is_pointer_v<Handle>) {
      return reinterpret_cast<Handle>(Invalid);
    } else {
      return static_cast<Handle>(Invalid);
    }
  }
  Handle handle_ = None();
};
