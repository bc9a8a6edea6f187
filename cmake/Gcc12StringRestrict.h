// Read first by every file g++ 12 compiles optimised (CMakeLists.txt). Optimised, g++ 12 inlines
// the insert that "text" + a temporary string makes (operator+ of a character array and a
// string about to go, basic_string::insert, _M_replace) and its -Wrestrict then warns that the
// copy in char_traits::copy may overlap, giving sizes near 2^63: a known false alarm of that
// compiler, the text inserted being another object than the string it goes into. The warning is
// switched off for the string header's own lines alone, read here before any other file reads
// them; in the project's code -Wrestrict stays on (a memcpy of overlapping bytes there is still
// reported).
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <string>
#pragma GCC diagnostic pop
