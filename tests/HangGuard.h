#pragma once

// How long a test waits for a state it expects before it calls the wait a hang. Tests wait for
// the state itself, never for a time: this only ends a wait that would otherwise never end, and
// is far beyond what a start, a load or a calculation takes on a machine running several copies
// of the suite at once, so that only a hang ever reaches it.
inline constexpr int HangGuardMs = 600000;
