// A list view cell's text handed to the control, which asks for it into a buffer of its own.
#pragma once

#include <string_view>

// Copies as much of the cell (GBK) as the buffer of capacity units holds, cut at a
// character's end, with its terminating zero.
void CopyCellText(std::string_view cell, wchar_t* buffer, int capacity);
