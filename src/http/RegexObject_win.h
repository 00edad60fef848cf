// A regular expression run by the platform's VBScript.RegExp service, with its last
// match collection kept for questions about matches and groups (1-based indexes).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/Text.h"
#include "http/Automation_win.h"

namespace http {

class RegexObject {
 public:
  // Initialises COM on this thread; the destructor uninitialises it on the same thread.
  RegexObject();
  virtual ~RegexObject();
  RegexObject(const RegexObject&) = delete;
  RegexObject& operator=(const RegexObject&) = delete;

  // Further references to the same service objects; the copy leaves COM's count alone.
  [[nodiscard]] virtual std::unique_ptr<RegexObject> Copy() const;
  virtual bool Execute(const Text& pattern, const Text& subject, bool caseSensitive = false,
                       bool multiline = true, bool global = true, bool expandQuoteToken = false);
  virtual void Noop();
  [[nodiscard]] virtual Text GetPattern();
  [[nodiscard]] virtual Text Replace(const Text& replacement);
  [[nodiscard]] virtual std::int32_t MatchCount();
  // `position`, when given, receives the 0-based byte offset of the text in the
  // subject, or -2 when the search for it finds nothing.
  [[nodiscard]] virtual Text MatchText(std::int32_t matchIndex, std::int32_t* position = nullptr);
  [[nodiscard]] virtual Text SubMatchText(std::int32_t matchIndex, std::int32_t groupIndex,
                                          std::int32_t* position = nullptr);
  [[nodiscard]] virtual std::int32_t SubMatchCount();

 private:
  struct NoComInit {};
  explicit RegexObject(NoComInit);
  [[nodiscard]] ComPtr<IDispatch> Match(std::int32_t matchIndex);
  [[nodiscard]] std::int32_t PositionOf(const Text& found, IDispatch* match);

  ComPtr<IDispatch> regExp;
  ComPtr<IDispatch> matches;
  Variant subject;
  bool ownsComInit_ = true;
};

// A RegexObject made only when first asked for, so an exchange whose answer never
// needs the service does not start COM on the thread at all; or one the caller owns.
class RegexOnDemand {
 public:
  RegexOnDemand() = default;
  explicit RegexOnDemand(RegexObject& existing) : existing_(&existing) {}
  RegexOnDemand(const RegexOnDemand&) = delete;
  RegexOnDemand& operator=(const RegexOnDemand&) = delete;

  RegexObject& Get() {
    if (existing_) return *existing_;
    if (!own_) own_.emplace();
    return *own_;
  }

 private:
  RegexObject* existing_ = nullptr;
  std::optional<RegexObject> own_;
};

}  // namespace http
