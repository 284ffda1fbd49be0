// The two process-wide range probes: installable guest functions of no arguments answering a
// u32, which the framework's range checks compare with a window. A range is a record whose
// second and third words (+4, +8) are the lower and the upper bound; a check answers
// lower < probe() < upper, compared unsigned, and false while its probe is unset (0, a valid
// setting). The probes are plain process-wide words set during start-up and read later; a
// framework reset clears them and the installed mark.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

void SetRangeProbeA(uint32_t probe);
void SetRangeProbeB(uint32_t probe);
uint32_t GetRangeProbeA();
uint32_t GetRangeProbeB();
bool IsProbeAInRange(uint32_t range);
bool IsProbeBInRange(uint32_t range);
// The first time it runs after start (a process-wide installed mark is clear) it stores the two
// default probes and sets the mark: a probe set earlier is overwritten then, one set later stays.
// The default probes answer the calling thread's innermost call scope's first and second words
// (the framework root's auxiliary object keeps them; 0 without a live root or scope).
void InstallDefaultRangeProbes();
uint32_t DefaultRangeProbeA();
uint32_t DefaultRangeProbeB();

}  // namespace tavo::online::protocol_types
