// Late-bound COM automation: an owning interface pointer, an owning VARIANT, and calls
// of properties and methods by name through IDispatch.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <utility>

namespace http {

// Owns one reference to a COM interface.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComPtr() { reset(); }
  [[nodiscard]] T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  T** put() {
    reset();
    return &ptr_;
  }
  void reset() {
    if (ptr_) std::exchange(ptr_, nullptr)->Release();
  }

 private:
  T* ptr_ = nullptr;
};

// Owns a VARIANT and clears it when replaced or destroyed.
class Variant {
 public:
  Variant() { ::VariantInit(&value_); }
  Variant(const Variant& other) {
    ::VariantInit(&value_);
    ::VariantCopy(&value_, const_cast<VARIANT*>(&other.value_));
  }
  Variant& operator=(const Variant& other) {
    if (this != &other) ::VariantCopy(&value_, const_cast<VARIANT*>(&other.value_));
    return *this;
  }
  ~Variant() { ::VariantClear(&value_); }
  VARIANT* get() { return &value_; }
  const VARIANT* get() const { return &value_; }
  // Clears the old value first, for an API that writes a result into it.
  VARIANT* put() {
    ::VariantClear(&value_);
    return &value_;
  }

  static Variant Int(long value);
  static Variant Bool(bool value);
  static Variant String(const std::wstring& value);
  static Variant Object(IDispatch* object);

  [[nodiscard]] std::wstring AsString() const;
  [[nodiscard]] long AsInt() const;
  [[nodiscard]] bool AsBool() const;
  // The object a result holds (an AddRef'd reference), or empty.
  [[nodiscard]] ComPtr<IDispatch> AsObject() const;

 private:
  VARIANT value_;
};

// Creates an automation object by its ProgID ("VBScript.RegExp").
[[nodiscard]] ComPtr<IDispatch> CreateAutomationObject(const wchar_t* progId);

// Each returns false (and leaves `result` empty) when the name is unknown or the call fails.
bool PutProperty(IDispatch* object, const wchar_t* name, const Variant& value);
bool GetProperty(IDispatch* object, const wchar_t* name, Variant* result);
// A property with one argument, such as a collection's Item(index).
bool GetIndexedProperty(IDispatch* object, const wchar_t* name, const Variant& index, Variant* result);
bool CallMethod(IDispatch* object, const wchar_t* name, Variant* result);
bool CallMethod(IDispatch* object, const wchar_t* name, const Variant& argument, Variant* result);
bool CallMethod(IDispatch* object, const wchar_t* name, const Variant& first, const Variant& second,
                Variant* result);

}  // namespace http
