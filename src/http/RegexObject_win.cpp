// RegexObject over VBScript.RegExp through late-bound automation calls.
#include "http/RegexObject_win.h"

#include "base/Encoding.h"
#include "http/QuoteToken.h"

namespace http {

// Runs a pattern over a subject through late-bound calls on VBScript.RegExp and converts text
// between the program's bytes and the service's wide strings. Execute has to come first: it makes
// a new service object and leaves the expression, the subject and the match collection in the
// fields that the other methods read. Questions about matches and groups go through Match, and
// byte positions come from PositionOf. COM must stay initialised on the thread while those
// references live.
RegexObject::RegexObject() : subject(Variant::Int(0)) {
  ::CoInitialize(nullptr);  // S_FALSE also counts and is paired in the destructor
}

RegexObject::RegexObject(NoComInit) : subject(Variant::Int(0)), ownsComInit_(false) {}

// Members are destroyed only after this body ends, so the interface pointers are let go here,
// ahead of CoUninitialize.
RegexObject::~RegexObject() {
  regExp.reset();
  matches.reset();
  subject.put();
  if (ownsComInit_) ::CoUninitialize();
}

// Execute replaces only its own object's pointers, so running it on the copy or on the original
// leaves the other's results as they were.
std::unique_ptr<RegexObject> RegexObject::Copy() const {
  std::unique_ptr<RegexObject> copy(new RegexObject(NoComInit{}));
  copy->regExp = regExp;
  copy->matches = matches;
  copy->subject = subject;
  return copy;
}

bool RegexObject::Execute(const Text& pattern, const Text& subjectText, bool caseSensitive, bool multiline,
                          bool global, bool expandQuoteToken) {
  regExp.reset();
  matches.reset();
  regExp = CreateAutomationObject(L"VBScript.RegExp");
  PutProperty(regExp.get(), L"IgnoreCase", Variant::Bool(!caseSensitive));
  PutProperty(regExp.get(), L"Multiline", Variant::Bool(multiline));
  PutProperty(regExp.get(), L"Global", Variant::Bool(global));
  const Text expanded = expandQuoteToken ? ReplaceText(pattern, kQuoteToken, "\"") : pattern;
  PutProperty(regExp.get(), L"Pattern", Variant::String(Utf16FromGbk(expanded)));
  subject = Variant::String(Utf16FromGbk(subjectText));
  Variant result;
  if (CallMethod(regExp.get(), L"Execute", subject, &result)) matches = result.AsObject();
  return static_cast<bool>(matches);
}

void RegexObject::Noop() {}

Text RegexObject::GetPattern() {
  Variant pattern;
  if (!GetProperty(regExp.get(), L"Pattern", &pattern)) return {};
  return GbkFromUtf16(pattern.AsString());
}

Text RegexObject::Replace(const Text& replacement) {
  Variant result;
  if (!CallMethod(regExp.get(), L"Replace", subject, Variant::String(Utf16FromGbk(replacement)), &result)) {
    return {};
  }
  return GbkFromUtf16(result.AsString());
}

std::int32_t RegexObject::MatchCount() {
  Variant count;
  if (!GetProperty(matches.get(), L"Count", &count)) return 0;
  return static_cast<std::int32_t>(count.AsInt());
}

// The service counts from 0; the interface counts from 1.
ComPtr<IDispatch> RegexObject::Match(std::int32_t matchIndex) {
  Variant item;
  if (matchIndex < 1 || !GetIndexedProperty(matches.get(), L"Item", Variant::Int(matchIndex - 1), &item)) {
    return {};
  }
  return item.AsObject();
}

Text RegexObject::MatchText(std::int32_t matchIndex, std::int32_t* position) {
  const ComPtr<IDispatch> match = Match(matchIndex);
  Variant value;
  const Text text = GetProperty(match.get(), L"Value", &value) ? GbkFromUtf16(value.AsString()) : Text();
  if (position) *position = PositionOf(text, match.get());
  return text;
}

Text RegexObject::SubMatchText(std::int32_t matchIndex, std::int32_t groupIndex, std::int32_t* position) {
  const ComPtr<IDispatch> match = Match(matchIndex);
  Variant subMatches, group;
  Text text;
  if (groupIndex >= 1 && GetProperty(match.get(), L"SubMatches", &subMatches) &&
      GetIndexedProperty(subMatches.AsObject().get(), L"Item", Variant::Int(groupIndex - 1), &group)) {
    text = GbkFromUtf16(group.AsString());  // a group that took no part is Empty: ""
  }
  if (position) *position = PositionOf(text, match.get());
  return text;
}

// Groups belong to the pattern, so the first match answers for all; without a match the count is
// 0.
std::int32_t RegexObject::SubMatchCount() {
  const ComPtr<IDispatch> first = Match(1);
  Variant subMatches, count;
  if (!GetProperty(first.get(), L"SubMatches", &subMatches)) return 0;
  if (!GetProperty(subMatches.AsObject().get(), L"Count", &count)) return 0;
  return static_cast<std::int32_t>(count.AsInt());
}

// FirstIndex counts UTF-16 units while Text counts bytes, and a GBK character before
// the match is one unit but two bytes, so the byte position is searched for from a
// point at or before the match instead of being computed.
std::int32_t RegexObject::PositionOf(const Text& found, IDispatch* match) {
  Variant firstIndex, ignoreCase;
  GetProperty(match, L"FirstIndex", &firstIndex);
  GetProperty(regExp.get(), L"IgnoreCase", &ignoreCase);
  const Text subjectText = GbkFromUtf16(subject.AsString());
  const int start = firstIndex.AsInt() < 1 ? 1 : static_cast<int>(firstIndex.AsInt());
  return FindText(subjectText, found, start, ignoreCase.AsBool()) - 1;
}

}  // namespace http
