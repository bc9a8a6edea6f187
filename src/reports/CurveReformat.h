// Tidying pasted data into key lines of a library data file: within a selection, separators
// become single blanks, a repeated key joins its values to the current line, a key with nothing
// after it gives way to the next, and long value lines continue on a new line under the same key.
#pragma once

#include <string>

// Reformats text[start, end) (byte offsets; end is moved by every insertion and deletion) and
// returns the new end. Tabs become blanks in the whole text; with start >= end nothing else
// changes. Line breaks inserted are CR LF.
int ReformatKeyLines(std::string& text, int start, int end);
