// IDispatch calls by name, with the arguments in the reversed order Invoke wants.
#include "http/Automation_win.h"

#include <vector>

namespace http {
namespace {

// Calls COM objects by member name: Invoke turns the name into a DISPID and makes the call, and
// the wrappers at the end choose the call kind and lay out the arguments. Arguments are plain
// VARIANT copies that are never cleared here, so the caller's Variant objects keep ownership and
// must outlive the call. COM must already be initialised on the thread before an object is
// created.
bool Invoke(IDispatch* object, const wchar_t* name, WORD kind, std::vector<VARIANT> reversedArgs,
            Variant* result) {
  if (!object) return false;
  DISPID id = 0;
  auto* writableName = const_cast<LPOLESTR>(name);
  if (FAILED(object->GetIDsOfNames(IID_NULL, &writableName, 1, LOCALE_USER_DEFAULT, &id))) return false;
  DISPPARAMS params{};
  params.cArgs = static_cast<UINT>(reversedArgs.size());
  params.rgvarg = reversedArgs.empty() ? nullptr : reversedArgs.data();
  DISPID namedPut = DISPID_PROPERTYPUT;
  // A property put must pass its new value as an argument named DISPID_PROPERTYPUT.
  if (kind == DISPATCH_PROPERTYPUT) {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &namedPut;
  }
  Variant scratch;
  // A put has no return value. For other kinds an unwanted result lands in scratch, whose
  // destructor releases any string or object in it.
  VARIANT* out = kind == DISPATCH_PROPERTYPUT ? nullptr : (result ? result->put() : scratch.put());
  return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, out, nullptr, nullptr));
}

}  // namespace

Variant Variant::Int(long value) {
  Variant v;
  v.value_.vt = VT_I4;
  v.value_.lVal = value;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  v.value_.vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a C++ bool cannot be stored directly.
  v.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::String(const std::wstring& value) {
  Variant v;
  v.value_.vt = VT_BSTR;
  // Passing the length keeps embedded zero characters.
  v.value_.bstrVal = ::SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  return v;
}

Variant Variant::Object(IDispatch* object) {
  Variant v;
  v.value_.vt = VT_DISPATCH;
  v.value_.pdispVal = object;
  // The destructor's VariantClear releases one reference, so one is taken here and the caller
  // keeps its own.
  if (object) object->AddRef();
  return v;
}

std::wstring Variant::AsString() const {
  // A string is copied by its stored length; a null BSTR counts as empty.
  if (value_.vt == VT_BSTR) return value_.bstrVal ? std::wstring(value_.bstrVal, ::SysStringLen(value_.bstrVal)) : L"";
  Variant converted;
  std::wstring out;
  // Converts into a separate Variant, so the held value stays unchanged and the temporary string
  // is freed on return. A value that cannot be converted gives an empty string.
  if (SUCCEEDED(::VariantChangeType(converted.get(), const_cast<VARIANT*>(&value_), 0, VT_BSTR))) {
    const BSTR text = converted.get()->bstrVal;
    if (text) out.assign(text, ::SysStringLen(text));
  }
  return out;
}

// A held text is converted too, so "12" gives 12; failure gives 0, which looks the same as a real
// zero.
long Variant::AsInt() const {
  Variant converted;
  if (FAILED(::VariantChangeType(converted.get(), const_cast<VARIANT*>(&value_), 0, VT_I4))) return 0;
  return converted.get()->lVal;
}

bool Variant::AsBool() const {
  Variant converted;
  if (FAILED(::VariantChangeType(converted.get(), const_cast<VARIANT*>(&value_), 0, VT_BOOL))) return false;
  return converted.get()->boolVal != VARIANT_FALSE;
}

// QueryInterface adds the reference that the returned pointer owns. Other value types, null
// pointers and failed queries give an empty pointer.
ComPtr<IDispatch> Variant::AsObject() const {
  ComPtr<IDispatch> out;
  if (value_.vt == VT_DISPATCH && value_.pdispVal) {
    value_.pdispVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out.put()));
  } else if (value_.vt == VT_UNKNOWN && value_.punkVal) {
    value_.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out.put()));
  }
  return out;
}

// The result is empty when the ProgID is not registered or creation fails, so callers must test
// it.
ComPtr<IDispatch> CreateAutomationObject(const wchar_t* progId) {
  ComPtr<IDispatch> object;
  CLSID clsid;
  if (FAILED(::CLSIDFromProgID(progId, &clsid))) return object;
  ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                     reinterpret_cast<void**>(object.put()));
  return object;
}

bool PutProperty(IDispatch* object, const wchar_t* name, const Variant& value) {
  return Invoke(object, name, DISPATCH_PROPERTYPUT, {*value.get()}, nullptr);
}

bool GetProperty(IDispatch* object, const wchar_t* name, Variant* result) {
  return Invoke(object, name, DISPATCH_PROPERTYGET, {}, result);
}

bool GetIndexedProperty(IDispatch* object, const wchar_t* name, const Variant& index, Variant* result) {
  // Both flags are passed because some servers expose an indexed member as a property and others
  // as a method.
  return Invoke(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {*index.get()}, result);
}

bool CallMethod(IDispatch* object, const wchar_t* name, Variant* result) {
  return Invoke(object, name, DISPATCH_METHOD, {}, result);
}

bool CallMethod(IDispatch* object, const wchar_t* name, const Variant& argument, Variant* result) {
  return Invoke(object, name, DISPATCH_METHOD, {*argument.get()}, result);
}

bool CallMethod(IDispatch* object, const wchar_t* name, const Variant& first, const Variant& second,
                Variant* result) {
  // Invoke expects the last argument first, hence second before first.
  return Invoke(object, name, DISPATCH_METHOD, {*second.get(), *first.get()}, result);
}

}  // namespace http
