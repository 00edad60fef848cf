// The lines another program appended to the success log since this one last read it.
// Pure, so the splitting is tested without files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of a piece read from the log's end: ended by CR LF or LF alone, a last line
// without its end included (under the log's lock no line is half written, so such a
// line was left so by an editor or a killed program). Empty lines are left out.
[[nodiscard]] std::vector<std::string_view> TailLines(std::string_view bytes);

// Takes the bytes 0x00 and 0x1A out of a piece of the log, before it is split into
// lines. Elsewhere such a byte ends a text; in the log it is part of no URL (a file
// filled with zeros by a crash, an editor's end-of-file mark) and ends nothing: the
// lines before and after it, and the rest of its own line, count as they are.
void DropEndMarks(std::string& bytes);

// Where the log's lock and the holds on URLs stand in the file: far past any real end,
// so locking them never keeps a reader from the lines themselves.
inline constexpr unsigned long long kLogLockOffset = 1ull << 62;
inline constexpr unsigned long long kHoldSlots = 1ull << 40;
// The byte that stands for a URL while a program holds it.
[[nodiscard]] unsigned long long HoldOffset(std::string_view url);
