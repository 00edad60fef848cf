// Writing the console program's text to a console or to a file or pipe.
#include "app/cli/ConsoleOutput_win.h"

#include <string>

#include "base/Encoding.h"

namespace {

// A console takes at most this much in one WriteConsoleW on older systems.
constexpr std::size_t kConsoleChunk = 8192;

}  // namespace

ConsoleStream::ConsoleStream(DWORD which) : handle_(::GetStdHandle(which)) {
  DWORD mode = 0;
  console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode);
}

void ConsoleStream::Write(std::wstring_view text) {
  if (!handle_ || handle_ == INVALID_HANDLE_VALUE || text.empty()) return;
  if (console_) {
    while (!text.empty()) {
      const std::size_t n = std::min(text.size(), kConsoleChunk);
      DWORD written = 0;
      if (!::WriteConsoleW(handle_, text.data(), static_cast<DWORD>(n), &written, nullptr) || written == 0) return;
      text.remove_prefix(written);
    }
    return;
  }
  const std::string bytes = Utf8FromUtf16(text);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // A closed pipe (the reader went away) ends the output; the run itself goes on.
    if (!::WriteFile(handle_, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

void ConsoleStream::WriteText(std::string_view gbk) { Write(Utf16FromGbk(gbk)); }

int ConsoleStream::Width() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!console_ || !::GetConsoleScreenBufferInfo(handle_, &info)) return 0;
  return info.dwSize.X;
}

void ConsoleProgress::Show(std::string_view gbk) {
  if (!enabled_) return;
  Clear();
  std::wstring text = Utf16FromGbk(gbk);
  // Never wider than the console: a wrapped line could not be drawn over.
  const int width = stream_.Width();
  if (width > 1 && text.size() >= static_cast<std::size_t>(width)) text.resize(static_cast<std::size_t>(width - 1));
  stream_.Write(text);
  shown_ = true;
}

void ConsoleProgress::Clear() {
  if (!enabled_ || !shown_) return;
  stream_.Write(L"\r" + std::wstring(static_cast<std::size_t>(std::max(stream_.Width() - 1, 0)), L' ') + L"\r");
  shown_ = false;
}
