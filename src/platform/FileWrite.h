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

// The file a name reaches once links are followed, so that replacing it keeps a link in place;
// the name itself when it is no link, or a dangling one (a new file then takes its place).
std::string FollowLinks(const std::string& fileName);

// The folder part of a name without its trailing "/": "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& fileName);

// Completes a replacement in one step: writes bytes to the new temporary file open on descriptor,
// flushes and closes it, renames it over target and makes the rename durable. With keepTargetMode
// an existing target's permissions pass to the new file. 0 on success; else the errno of the
// failure, with the temporary file removed and the target as it was.
int ReplaceFromTemporary(int descriptor, const std::string& temporary, const std::string& target,
                         const std::string& bytes, bool keepTargetMode);
