// The project text an import wrote, read back by the project reader before the import reports
// success: an import never hands over a project that does not open.
#pragma once

#include <functional>
#include <string>

// Where the import took a section from, given the section's header ("[NODE]", "[EVENT]",
// "[PLUVEXIS]") and its key (the node's number, the event's name, the header line's key): a place
// such as "Deck.dat, line 12"; empty when unknown. Asked with an empty header, the import's file.
using TSectionOrigin = std::function<std::string(const std::string& header, const std::string& key)>;

// Reads the bytes as the project reader reads the project file on opening, with the rainfall and
// unit-hydrograph files the import wrote found in folder. Raises Exception with the reader's
// reason, "in " + the origin of the section at fault (else the import's file), and "(the imported
// project would not open: its line <n>)".
void ReadBackProject(const std::string& bytes, const std::string& projectFile, const std::string& folder,
                     const TSectionOrigin& origin);
