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

#include <vdk/guest/entry.h>
#include <vdk/guest/varargs.h>

#include "online/online_methods.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/shared_objects/shared_objects_text_records.h"

namespace tavo::online::shared_objects {

// The methods of the channel's class and of its default output and formatter.
inline constexpr vdk::own::Block kLogMethods = MethodRun(47, MethodGroup::kDiagnostics);
using LogDeletingDestructor = uint32_t(uint32_t object, uint32_t flags);
inline constexpr vdk::guest::Entry<kLogMethods.Address(0), LogDeletingDestructor>
    kLogChannelDeleteEntry;
inline constexpr vdk::guest::Entry<kLogMethods.Address(1), void(uint32_t channel, uint32_t buffer,
                                                                uint32_t capacity, int32_t level)>
    kLogChannelLevelTextEntry;
inline constexpr vdk::guest::Entry<kLogMethods.Address(2), LogDeletingDestructor>
    kLogOutputDeleteEntry;
inline constexpr vdk::guest::Entry<kLogMethods.Address(3), void(uint32_t output, uint32_t string)>
    kLogOutputWriteLineEntry;
inline constexpr vdk::guest::Entry<kLogMethods.Address(4), LogDeletingDestructor>
    kLogFormatterDeleteEntry;
inline constexpr vdk::guest::Entry<kLogMethods.Address(5),
                                   void(uint32_t formatter, uint32_t buffer, uint32_t capacity)>
    kLogFormatterDecorationEntry;
inline constexpr vdk::guest::Entry<kLogMethods.Address(6),
                                   int32_t(uint32_t formatter, uint32_t buffer, uint32_t capacity,
                                           uint32_t format, uint32_t args)>
    kLogFormatterMessageEntry;

// The buffer sizes the write path tries: 4,096 on the stack, then 8,192 to 131,072 on the heap.
inline constexpr uint32_t kLogStackBufferSize = 4096;
inline constexpr uint32_t kLogFormatAttempts = 6;

// The names of the level-4 and level-5 meters.
inline constexpr std::string_view kLevel4MeterName = "level 4 messages";
inline constexpr std::string_view kLevel5MeterName = "level 5 messages";

// The text a scrubbed secret is replaced by.
inline constexpr std::string_view kRedactedText = "***";

// Replaces the secrets a diagnostic line may carry:
// - the login of a URL (scheme://user:pass@host keeps scheme:// and @host) and a login without a
//   scheme (user:pass@host);
// - the value of an item whose key names a secret: key=value (spaces may stand around the '=')
//   or a quoted key before ':' ("password": "x", as JSON holds it). A key names a secret when
//   one of its words (split at '_', '-', '.' and at a lower-to-upper case change) is password,
//   passwd, pwd, secret, key, token, auth, login or user, or when it holds password, passwd,
//   secret, token or credential; letter case ignored. A value runs to the next ';', '&', ',', a
//   closing bracket or quote, white space or the end; a quoted value to its closing quote;
// - every run of 32 or more hexadecimal digits (key texts).
// Returns whether anything was replaced.
bool RedactSecrets(std::string& line);

// The channel's write path: nothing without an output, when the filter (slot 1) refuses the
// line, or without a formatter. Otherwise the head (formatter slots 1 and 2, the channel's slot
// 3 with the level, formatter slots 3 to 5, each given size - 2), the message (formatter slot 6
// given size - 1; negative: did not fit), up to five more attempts in buffers of twice the size
// with the head written again, the tail (slot 7, size - 2), and the line, scrubbed, as a new
// FrameworkString to the output's slot 1; that string is freed afterwards.
void LogWriteV(uint32_t channel, uint32_t format, uint32_t args, int32_t level);

// --- The channel class ---------------------------------------------------------------------

// The channel's constructor: its class, a default output and formatter (member objects of four
// bytes, category 3; a member the allocator refuses stays 0 and the channel drops its lines),
// no filter, threshold 2, flag 0; then the level-3, -4 and -5 meters made so that they exist
// before any message is counted. Returns the channel. Alias: LevelObjectInit.
uint32_t LogChannelInit(uint32_t channel);
inline constexpr auto LevelObjectInit = &LogChannelInit;
// The destructor: the filter, the formatter and the output deleted (slot 0, flag 1) when present,
// the three words 0. LogChannelDelete (slot 0) then frees the channel (category 3) with bit 0.
void LogChannelDestroy(uint32_t channel);
uint32_t LogChannelDelete(uint32_t channel, uint32_t flags);
// Slot 3: "<level>: " after the text in the buffer, within `capacity` characters.
void LogChannelLevelText(uint32_t channel, uint32_t buffer, uint32_t capacity, int32_t level);
// The default output's slot 1: the line (scrubbed by the write path) to the runtime's log,
// category online.
void LogOutputWriteLine(uint32_t output, uint32_t string);
// The default formatter: its decorations (slots 1 to 5 and 7) write nothing; slot 6 formats the
// message after the text in the buffer, within `capacity` characters and a terminator, and
// answers -1 when it did not fit (a null va_list formats as with no arguments).
void LogFormatterDecoration(uint32_t formatter, uint32_t buffer, uint32_t capacity);
int32_t LogFormatterMessage(uint32_t formatter, uint32_t buffer, uint32_t capacity, uint32_t format,
                            uint32_t args);
uint32_t LogMemberDelete(uint32_t member, uint32_t flags);

// The variadic front-ends: LogWriteV(channel, format, the variable arguments, level 0). The
// arguments reach the formatter as the guest va_list over the caller's slots (0 for arguments
// given by host code, which have no guest slots). LogFormatB is the same function.
void LogFormat(uint32_t channel, uint32_t format, vdk::guest::VarArgs args);
inline constexpr auto LogFormatB = &LogFormat;

// Counts a message of level 3, 4 or 5 in that level's meter (1 at the framework time), then
// writes it through LogWriteV when the level is at least the channel's threshold (signed).
// Alias: LogWrite (the channel's write front).
void LogAtLevel(uint32_t channel, int32_t level, uint32_t format, uint32_t args);
inline constexpr auto LogWrite = &LogAtLevel;

// The level meters: static meters (both flag bytes 1) built once per framework generation on the
// first call, started at that call's framework time; threads asking at once build one meter. 0
// (logged) when guest memory refused the meter. GetLevelMeter3 is the landed level-3 meter.
uint32_t GetLevelMeter4();
uint32_t GetLevelMeter5();
inline constexpr auto GetLevelMeter3 = &GetLevel3MessageMeter;

}  // namespace tavo::online::shared_objects
