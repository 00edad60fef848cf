// Standard output and standard error as the console program writes them: to a console
// with WriteConsoleW, so Chinese shows whatever code page the console has; to a file or
// a pipe as UTF-8, so a log of the run reads the same on every machine.
#pragma once

#include <windows.h>

#include <string_view>

class ConsoleStream {
 public:
  // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE; the handle is the process's, not owned here.
  explicit ConsoleStream(DWORD which);
  [[nodiscard]] bool IsConsole() const { return console_; }
  void Write(std::wstring_view text);
  // A GBK Text, as the rows and the program's own texts are.
  void WriteText(std::string_view gbk);
  // The width of the console's lines in character cells; 0 when not a console.
  [[nodiscard]] int Width() const;

 private:
  HANDLE handle_ = nullptr;
  bool console_ = false;
};

// The progress line at the bottom of a console, drawn over itself. Rows written to the
// same console in between first take the line away, so they never mix with it.
class ConsoleProgress {
 public:
  ConsoleProgress(ConsoleStream& stream, bool enabled) : stream_(stream), enabled_(enabled && stream.IsConsole()) {}
  [[nodiscard]] bool enabled() const { return enabled_; }
  // Draws the text in place of the line drawn before.
  void Show(std::string_view gbk);
  // Empties the line and leaves the cursor at its start.
  void Clear();

 private:
  ConsoleStream& stream_;
  bool enabled_;
  bool shown_ = false;
};
