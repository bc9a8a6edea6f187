// The project text an import wrote, read back by the project reader before the import reports
// success: an import never hands over a project that does not open.
#pragma once

#include <functional>
#include <string>

// Where the import took a section from, given the section's header ("[NODE]", "[EVENT]") and its
// key (the node's number, the event's name): a place such as "Deck.dat, line 12"; empty when
// unknown.
using TSectionOrigin = std::function<std::string(const std::string& header, const std::string& key)>;

// Reads the bytes as the project reader reads the project file on opening, with the rainfall and
// unit-hydrograph files the import wrote found in folder. Raises Exception with the reader's
// reason, "made from " + the origin of the section at fault when one is known, and "so the
// imported project would not open (<file>, line <n>)".
void ReadBackProject(const std::string& bytes, const std::string& projectFile, const std::string& folder,
                     const TSectionOrigin& origin);
