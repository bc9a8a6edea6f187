// Low-level pieces of replacing a file in one step: writing a whole buffer to a descriptor and
// making a rename durable.
#pragma once

#include <functional>
#include <string>

// Writes every byte, retrying interrupted and partial writes. False (errno set) when the system
// refuses or makes no progress.
bool WriteAll(int descriptor, const std::string& bytes);

// Flushes a folder's entries to disk, which a rename needs to be durable; "" is the current folder.
// Failures are ignored: the data are safe already, only the rename may be lost.
void SyncFolder(const std::string& folder);

// Why a file may not be replaced under this name; empty when it may, with target set to the file
// that a replacement renames over: the name itself, or the file its links reach, so that a link
// stays in place. A link is followed only when its owner is the user or the superuser (the rule
// the system applies in shared sticky folders such as /tmp): another user's link may lead to any
// of the user's files. A name that exists but is not a regular file (a device, a FIFO, a socket,
// a folder, or a link to one) is never replaced. A dangling link gives the name itself (a new file
// then takes its place).
std::string WriteTargetProblem(const std::string& fileName, std::string& target);
// The target as above; raises Exception "Cannot write file \"name\": " + the problem.
std::string WriteTarget(const std::string& fileName);

// The folder part of a name without its trailing "/": "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& fileName);

// Completes a replacement in one step: writes bytes to the new temporary file open on descriptor,
// flushes and closes it, renames it over target and makes the rename durable. With keepTargetMode
// an existing target's permissions pass to the new file. The new file's permissions are then
// narrowed to modeLimit (07777: as they are). 0 on success; else the errno of the failure, with
// the temporary file removed and the target as it was.
int ReplaceFromTemporary(int descriptor, const std::string& temporary, const std::string& target,
                         const std::string& bytes, bool keepTargetMode, unsigned modeLimit = 07777);
// The same with the content written by write, a piece at a time, on the descriptor: a content as
// large as a drawing is never held whole. write returns false (errno set) when it failed.
int ReplaceFromTemporary(int descriptor, const std::string& temporary, const std::string& target,
                         const std::function<bool(int descriptor)>& write, bool keepTargetMode,
                         unsigned modeLimit = 07777);

// Removes what saves of this file that died part-way (killed, power lost) left beside it: regular
// files of the user named fileName + ".tmp-" and six letters or digits, or one to four digits,
// as the writers make them, that no writer holds locked now. Anything else is left alone.
void RemoveStaleTemporaries(const std::string& fileName);
