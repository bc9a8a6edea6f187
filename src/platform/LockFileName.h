// The name of the lock file that stands for a project file's identity in the runtime folder.
#pragma once

#include <string>

// "project-<device>-<inode>-<made>.lock": the file's device, its inode and the time it was made
// in nanoseconds since 1970 (0 where the file system keeps none), each in lower-case
// hexadecimal. An inode freed by one file and given to a new one names another lock.
std::string IdentityLockName(unsigned long long device, unsigned long long inode,
                             unsigned long long made);
