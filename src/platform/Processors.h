// How many processors this process may run on.
#pragma once

// The processors the process's affinity allows (a process pinned to one core gets 1), at least 1.
int ProcessorsAvailable();
