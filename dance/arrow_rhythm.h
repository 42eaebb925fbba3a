// The rhythm of arrow play: how often the strip is looked at, how far apart
// the looks that confirm a row must be, and the grid a row's keys go down on.
#pragma once

#include <cstdint>

namespace velmora {

// The strip is looked at on a grid this fine from the start of a pass.
inline constexpr int32_t kLookIntervalMs = 20;
// A row counts when a look equals the latest looks taken at least one and at
// least two spacings before it, by the looks' own times, so it holds whatever
// a look costs. Looking every interval confirms a row kConfirmAfterMs to
// kConfirmAfterMs + kLookIntervalMs after it is fully shown (plus the time of
// one look); looks that each cost c take about kConfirmAfterMs + 2c plus one
// interval.
inline constexpr int32_t kLookSpacingMs = 80;
inline constexpr int32_t kAgreeingLooks = 3;  // the latest and the two before it
// How long a row must hold still on the screen before it is played.
inline constexpr int32_t kConfirmAfterMs = (kAgreeingLooks - 1) * kLookSpacingMs;
// The keys of a row go down this far apart from the first key-down.
inline constexpr int32_t kKeySpacingMs = 50;

}  // namespace velmora
