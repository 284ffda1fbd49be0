// Log channels: the channel's write path (a line assembled in a 4,096-byte guest stack buffer,
// moved to doubling heap buffers up to 131,072 characters while the formatter reports that the
// message did not fit, then handed to the channel's output), the per-level entry point that
// counts messages of levels 3, 4 and 5 in process-wide rate meters before the threshold test,
// and those meters.
//
// Secrets never leave through a channel: a finished line is scrubbed (RedactSecrets) before the
// output sees it, and every buffer that held the line unscrubbed is zeroed before it is given
// back. Addresses are guest addresses; `args` is a guest va_list handed on unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vdk/guest/varargs.h>

#include "online/shared_objects/connection_meters.h"
#include "online/shared_objects/shared_objects_text_records.h"

namespace tavo::online::shared_objects {

// The buffer sizes the write path tries: 4,096 on the stack, then 8,192 to 131,072 on the heap.
inline constexpr uint32_t kLogStackBufferSize = 4096;
inline constexpr uint32_t kLogFormatAttempts = 6;

// The names of the level-4 and level-5 meters.
inline constexpr std::string_view kLevel4MeterName = "level 4 messages";
inline constexpr std::string_view kLevel5MeterName = "level 5 messages";

// The text a scrubbed secret is replaced by.
inline constexpr std::string_view kRedactedText = "***";

// Replaces the secrets a diagnostic line may carry: the login of a URL (scheme://user:pass@host
// keeps scheme:// and @host), the value of a key=value item whose key names a secret (password,
// passwd, pwd, secret, key, token, auth, login, user; letter case ignored; the value runs to the
// next ';', '&', ',', white space or the end) and every run of 32 or more hexadecimal digits
// (key texts). Returns whether anything was replaced.
bool RedactSecrets(std::string& line);

// The channel's write path: nothing without an output, when the filter (slot 1) refuses the
// line, or without a formatter. Otherwise the head (formatter slots 1 and 2, the channel's slot
// 3 with the level, formatter slots 3 to 5, each given size - 2), the message (formatter slot 6
// given size - 1; negative: did not fit), up to five more attempts in buffers of twice the size
// with the head written again, the tail (slot 7, size - 2), and the line, scrubbed, as a new
// FrameworkString to the output's slot 1; that string is freed afterwards.
void LogWriteV(uint32_t channel, uint32_t format, uint32_t args, int32_t level);

// The variadic front-ends: LogWriteV(channel, format, the variable arguments, level 0). The
// arguments reach the formatter as the guest va_list over the caller's slots (0 for arguments
// given by host code, which have no guest slots). LogFormatB is the same function.
void LogFormat(uint32_t channel, uint32_t format, vdk::guest::VarArgs args);
inline constexpr auto LogFormatB = &LogFormat;

// Counts a message of level 3, 4 or 5 in that level's meter (1 at the framework time), then
// writes it through LogWriteV when the level is at least the channel's threshold (signed).
void LogAtLevel(uint32_t channel, int32_t level, uint32_t format, uint32_t args);

// The level meters: static meters (both flag bytes 1) built once per framework generation on the
// first call, started at that call's framework time; threads asking at once build one meter. 0
// (logged) when guest memory refused the meter. GetLevelMeter3 is the landed level-3 meter.
uint32_t GetLevelMeter4();
uint32_t GetLevelMeter5();
inline constexpr auto GetLevelMeter3 = &GetLevel3MessageMeter;

}  // namespace tavo::online::shared_objects
