// The host shell's probe routine for the trace hook, and the object hook of the JPEG decoder's
// marker reader. With TAVO_M2_PROBES set (to any value, the empty string included) the shell
// installs ProbeEntry as the trace hook's probe routine; it then logs start-up milestones and
// probe counts on the "core" category at info level. M2Object logs whenever "core" accepts info.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/ppc/context.h>

namespace tavo {

// True when TAVO_M2_PROBES was set in the runtime environment when the program started; read once
// during static initialisation.
bool ProbesEnabled();

// Installs ProbeEntry for every thread when probes are enabled; returns whether it did. Called
// once at start-up.
bool InstallTraceProbes();

// The probe routine: runs on every guest function entry while installed.
//  - From the calling thread's entry of guest 0x823E4AC8 on, its first 128 function entries are
//    logged ("M2 object_call ...").
//  - The first entry of the guest entry routine in the process is logged once.
//  - A name ending in eight hexadecimal digits names a guest function: the first video-kit
//    function entered is logged once per process, and each probe-table function logs its entry
//    count whenever it reaches a power of two.
void ProbeEntry(const char* name, vdk::PPCContext* ctx);

// The guest address held in the last eight characters of a trace name; 0 when the name is shorter
// or its tail is not hexadecimal.
uint32_t TraceNameAddress(std::string_view name);

// Logs the marker reader's state at one of its sites: the decompressor object (r31), r3 and the
// stack pointer, each read through a pointer to the register's low 32 bits.
void M2Object(const char* site, const uint32_t* object, const uint32_t* r3, const uint32_t* sp);

// The marker reader's three sites: before the call of the first-marker routine, before the call
// of the next-marker routine, and after a marker has been obtained.
void M2Object823E4BE8(vdk::PPCContext& ctx);
void M2Object823E4BF0(vdk::PPCContext& ctx);
void M2Object823E4BFC(vdk::PPCContext& ctx);

namespace testing {
// Tests only: clears the once-flags, the probe counters and the calling thread's object trace.
void ResetProbeState();
}  // namespace testing

}  // namespace tavo
