// Low-level pieces of replacing a file in one step: writing a whole buffer to a descriptor and
// making a rename durable.
#pragma once

#include <string>

// Writes every byte, retrying interrupted and partial writes. False (errno set) when the system
// refuses or makes no progress.
bool WriteAll(int descriptor, const std::string& bytes);

// Flushes a folder's entries to disk, which a rename needs to be durable; "" is the current folder.
// Failures are ignored: the data are safe already, only the rename may be lost.
void SyncFolder(const std::string& folder);
