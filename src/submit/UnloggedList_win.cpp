// The shared list of unlogged pushes: entries of a 32-bit length and the URL's bytes,
// one after the other, behind the count of bytes in use.
#include "submit/UnloggedList_win.h"

#include <cstring>

#include "base/FileObjectName_win.h"

namespace {

// About 70,000 URLs of usual length: far more than a batch pushes past an unwritable log.
constexpr std::uint32_t kBytes = 4u << 20;
constexpr DWORD kTurnWaitMs = 10000;

// The list's turn for the object's life; when it cannot be had the list is left alone.
class Turn {
 public:
  explicit Turn(HANDLE mutex) : mutex_(mutex) {
    if (!mutex_) return;
    const DWORD waited = ::WaitForSingleObject(mutex_, kTurnWaitMs);
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~Turn() {
    if (owned_) ::ReleaseMutex(mutex_);
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  [[nodiscard]] bool owned() const { return owned_; }

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

}  // namespace

struct UnloggedList::Section {
  volatile LONG used;  // bytes of entries; a new section is all zeros
  char entries[kBytes - sizeof(LONG)];
};

void UnloggedList::Open(const std::wstring& logPath) {
  Close();
  const std::wstring name = L"Local\\quenlo-unlogged-" + FileObjectName(logPath);
  turn_.reset(::CreateMutexW(nullptr, FALSE, (name + L"-turn").c_str()));
  mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Section), name.c_str()));
  if (!turn_ || !mapping_) {
    Close();
    return;
  }
  section_ = static_cast<Section*>(::MapViewOfFile(mapping_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  if (!section_) Close();
}

void UnloggedList::Close() {
  if (section_) ::UnmapViewOfFile(section_);
  section_ = nullptr;
  mapping_.reset();
  turn_.reset();
  read_ = 0;
}

void UnloggedList::Add(std::string_view url) {
  if (!section_) return;
  const Turn turn(turn_.get());
  if (!turn.owned()) return;
  const std::uint32_t used = static_cast<std::uint32_t>(section_->used);
  const std::uint32_t length = static_cast<std::uint32_t>(url.size());
  if (url.size() > sizeof(section_->entries) || sizeof(section_->entries) - used < sizeof(length) + length) return;
  std::memcpy(section_->entries + used, &length, sizeof(length));
  std::memcpy(section_->entries + used + sizeof(length), url.data(), length);
  // The count goes up once the entry is whole, so a reader never sees half of it.
  ::InterlockedExchange(&section_->used, static_cast<LONG>(used + sizeof(length) + length));
}

void UnloggedList::TakeNew(const std::function<void(std::string_view)>& take) {
  if (!section_) return;
  // Most rows find nothing new: that is asked without the turn.
  if (static_cast<std::uint32_t>(::InterlockedCompareExchange(&section_->used, 0, 0)) == read_) return;
  const Turn turn(turn_.get());
  if (!turn.owned()) return;
  const std::uint32_t used = static_cast<std::uint32_t>(section_->used);
  while (read_ + sizeof(std::uint32_t) <= used) {
    std::uint32_t length = 0;
    std::memcpy(&length, section_->entries + read_, sizeof(length));
    if (length > used - read_ - sizeof(length)) break;  // no entry is ever cut; guard all the same
    take(std::string_view(section_->entries + read_ + sizeof(length), length));
    read_ += sizeof(length) + length;
  }
}
