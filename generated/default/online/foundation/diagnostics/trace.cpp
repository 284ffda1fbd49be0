// Trace lines, log levels, log sinks and the logger.
#include "online/foundation/diagnostics/trace.h"

#include <array>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/logging.h>

#include "online/foundation/diagnostics/diagnostics_methods.h"
#include "online/foundation/diagnostics/diagnostics_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// The longest message text a sink reads from guest memory.
constexpr size_t kMaxLogText = 4096;

// The position in these arrays is the slot number, so the order must hold. The base leaves its
// write slot 0, so a sink needs a derived class's table before a message is written through it.
constexpr std::array<uint32_t, 2> kLogSinkBaseSlots{kLogSinkDeletingDestructorEntry.kAddress, 0};
constexpr std::array<uint32_t, 2> kStreamLogSinkSlots{kLogSinkDeletingDestructorEntry.kAddress,
                                                      kStreamLogSinkWriteEntry.kAddress};
// The file sink has its own destructor because it must close the stream it opened; the other sinks
// share the base's.
constexpr std::array<uint32_t, 2> kFileLogSinkSlots{kFileLogSinkDeletingDestructorEntry.kAddress,
                                                    kFileLogSinkWriteEntry.kAddress};
constexpr std::array<uint32_t, 2> kDebugLogSinkSlots{kLogSinkDeletingDestructorEntry.kAddress,
                                                     kDebugLogSinkWriteEntry.kAddress};
// Slots 1 to 3 are empty here. LoggerWrite calls slot 3 through the logger's own table, so it
// needs an object whose table fills that slot.
constexpr std::array<uint32_t, kLoggerSlotCount> kLoggerSlots{
    kLoggerDeletingDestructorEntry.kAddress, 0, 0, 0};
constinit const FrameworkClass kLogSinkBaseClass{"LogSink", kLogSinkBaseSlots};
constinit const FrameworkClass kStreamLogSinkClass{"StreamLogSink", kStreamLogSinkSlots};
constinit const FrameworkClass kFileLogSinkClass{"FileLogSink", kFileLogSinkSlots};
constinit const FrameworkClass kDebugLogSinkClass{"DebugLogSink", kDebugLogSinkSlots};
constinit const FrameworkClass kLoggerClass{"Logger", kLoggerSlots};

// Names of levels 1 to 5 and of every level outside 0 to 6.
constexpr std::array<std::string_view, 5> kLevelNameTexts{"Error", "Warning", "Info", "Debug",
                                                          "Verbose"};
// Indexed by level - 1, so the order must follow the level numbers.
constinit const FrameworkConstantText kLevelNames[5] = {
    FrameworkConstantText{kLevelNameTexts[0]}, FrameworkConstantText{kLevelNameTexts[1]},
    FrameworkConstantText{kLevelNameTexts[2]}, FrameworkConstantText{kLevelNameTexts[3]},
    FrameworkConstantText{kLevelNameTexts[4]}};
constinit const FrameworkConstantText kFallbackLevelName{"Unknown"};
constexpr int32_t kUnnamedLevel = 6;
constexpr int32_t kHighestValidLevel = 5;
// The file sink's mode: a log keeps what earlier runs wrote.
constinit const FrameworkConstantText kLogFileMode{"a"};
// What printf prints for a null text.
constinit const FrameworkConstantText kNullText{"(null)"};

// One line of the runtime's log, without the line ends the console output carried.
void PrintLine(std::string_view text) {
  // All trailing line ends go, so "a\r\n\r\n" prints as "a" and "\n" as an empty line; those
  // inside the text stay.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  // The text is passed as an argument and not as the format, so braces in a message print as they
  // stand.
  VDK_LOG_INFO(OnlineLog(), "{}", text);
}

// The address of a message's text (the word the message points at); the null text for none.
uint32_t MessageText(uint32_t message) {
  // A null message and a message with a null text both end as the "(null)" text, so callers can
  // read the result without a test.
  const uint32_t text = message != 0 ? At<vdk::be_u32>(message).get() : 0;
  return text != 0 ? text : kNullText.Address();
}

// "%s" of the text on the stream, then the stream flushed.
void WriteToStream(uint32_t stream, uint32_t text) {
  // This value is a marker and not the address of a FILE, so it must be caught before the file
  // routines see it.
  if (stream == kStandardOutputStream) {
    PrintLine(vdk::guest::ReadString(text, kMaxLogText));
    return;
  }
  vdk::files::Fputs(text, stream);
  // Flushing after each write means the text does not wait in the stream's buffer for a later
  // write or the close.
  vdk::files::Fflush(stream);
}

uint32_t LogSinkDeletingDestructor(uint32_t sink, uint32_t flags) {
  vdk::guest::Enter<"LogSinkDeletingDestructor">();
  // The base's table is passed whichever sink this is, because the base, stream and debugger sinks
  // share this routine.
  return strings::DeleteRestoringTable(sink, flags, kLogSinkBaseClass.Table());
}
VDK_GUEST_FUNCTION(kLogSinkDeletingDestructorEntry, LogSinkDeletingDestructor);
VDK_GUEST_FUNCTION(kStreamLogSinkWriteEntry, StreamLogSinkWrite);

uint32_t FileLogSinkDeletingDestructor(uint32_t sink, uint32_t flags) {
  vdk::guest::Enter<"FileLogSinkDeletingDestructor">();
  // The file must be closed first, since the next call may free the record that holds the stream.
  FileLogSinkDestroy(sink);
  return strings::DeleteRestoringTable(sink, flags, kLogSinkBaseClass.Table());
}
VDK_GUEST_FUNCTION(kFileLogSinkDeletingDestructorEntry, FileLogSinkDeletingDestructor);
VDK_GUEST_FUNCTION(kFileLogSinkWriteEntry, FileLogSinkWrite);
VDK_GUEST_FUNCTION(kDebugLogSinkWriteEntry, DebugLogSinkWrite);

uint32_t LoggerDeletingDestructor(uint32_t logger, uint32_t flags) {
  vdk::guest::Enter<"LoggerDeletingDestructor">();
  // The owned objects go first, while the logger's record can still be read for their addresses.
  TripleOwnerDestroy(logger);
  return strings::DeletePlainObject(logger, flags);
}
VDK_GUEST_FUNCTION(kLoggerDeletingDestructorEntry, LoggerDeletingDestructor);

// An owned object destroyed through its slot 0 with flags 1; nothing for 0.
void DestroyOwned(uint32_t object) {
  if (object == 0) return;
  // Flag 1 asks a deleting destructor to free the object's memory as well, so the address must not
  // be used afterwards.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
}

}  // namespace

void FrameworkTrace(uint32_t format, vdk::guest::VarArgs args) {
  vdk::guest::Enter<"FrameworkTrace">();
  std::string text = vdk::crt::FormatToString(format, args);
  // The cut leaves room for the terminator that a buffer of this size would need. It comes before
  // the line ends are stripped, so the limit counts them too.
  if (text.size() > kTraceBufferSize - 1) text.resize(kTraceBufferSize - 1);
  PrintLine(text);
}

void FrameworkTraceText(uint32_t text) {
  vdk::guest::Enter<"FrameworkTraceText">();
  PrintLine(vdk::guest::ReadString(text != 0 ? text : kNullText.Address(), kMaxTraceText));
}

uint32_t LogLevelName(int32_t level) {
  vdk::guest::Enter<"LogLevelName">();
  // Level 3 gives "Info". Level 6 gives 0 instead of a text, which callers must test for, and 7 or
  // -1 gives "Unknown".
  if (level >= 1 && level <= kHighestValidLevel) return kLevelNames[level - 1].Address();
  if (level == kUnnamedLevel) return 0;
  return kFallbackLevelName.Address();
}

void AppendLogLevelName(uint32_t /*object*/, uint32_t buffer, uint32_t capacity, int32_t level) {
  vdk::guest::Enter<"AppendLogLevelName">();
  const uint32_t name = LogLevelName(level);
  // A level without a name adds nothing, not even empty brackets, and a capacity of 0 leaves no
  // byte to look at.
  if (name == 0 || capacity == 0) return;
  const uint32_t length = vdk::crt::Strnlen(buffer, capacity);
  // The search stops at the capacity, so reaching it means the buffer holds no terminator. Nothing
  // is appended then, and the subtraction below stays above 0.
  if (length >= capacity) return;
  const std::string piece = "[" + vdk::guest::ReadString(name, kMaxLogText) + "] ";
  // The limit is the space left, not the whole capacity: with 4 characters already in a buffer of
  // 16, the piece gets 12 bytes.
  vdk::guest::WriteString(buffer + length, piece, capacity - length);
}

uint32_t IsValidLogLevel(int32_t level) {
  return level >= 0 && level <= kHighestValidLevel ? 1 : 0;
}

uint32_t LogSinkBaseTable() {
  return kLogSinkBaseClass.Table();
}
uint32_t StreamLogSinkTable() {
  return kStreamLogSinkClass.Table();
}
uint32_t FileLogSinkTable() {
  return kFileLogSinkClass.Table();
}
uint32_t DebugLogSinkTable() {
  return kDebugLogSinkClass.Table();
}
uint32_t LoggerTable() {
  return kLoggerClass.Table();
}

// The derived sinks' init routines call this first and then store their own table; in the other
// order the sink would end up with the base's empty write slot.
void LogSinkBaseInit(uint32_t sink) {
  vdk::guest::Enter<"LogSinkBaseInit">();
  At<LogSinkRecord>(sink).table = kLogSinkBaseClass.Table();
}

uint32_t StreamLogSinkInit(uint32_t sink, uint32_t stream) {
  vdk::guest::Enter<"StreamLogSinkInit">();
  LogSinkBaseInit(sink);
  StreamLogSinkRecord& record = At<StreamLogSinkRecord>(sink);
  record.table = kStreamLogSinkClass.Table();
  // A null stream becomes standard output here, so the stored word is never 0 and
  // StreamLogSinkWrite needs no test for it.
  record.stream = stream != 0 ? stream : kStandardOutputStream;
  return sink;
}

void StreamLogSinkWrite(uint32_t sink, uint32_t message) {
  vdk::guest::Enter<"StreamLogSinkWrite">();
  WriteToStream(At<StreamLogSinkRecord>(sink).stream, MessageText(message));
}

uint32_t DebugLogSinkInit(uint32_t sink) {
  vdk::guest::Enter<"DebugLogSinkInit">();
  LogSinkBaseInit(sink);
  At<LogSinkRecord>(sink).table = kDebugLogSinkClass.Table();
  return sink;
}

// The sink is not read, as this class has no stream; the text goes straight to the runtime's log.
void DebugLogSinkWrite(uint32_t /*sink*/, uint32_t message) {
  vdk::guest::Enter<"DebugLogSinkWrite">();
  PrintLine(vdk::guest::ReadString(MessageText(message), kMaxLogText));
}

uint32_t FileLogSinkInit(uint32_t sink) {
  vdk::guest::Enter<"FileLogSinkInit">();
  LogSinkBaseInit(sink);
  StreamLogSinkRecord& record = At<StreamLogSinkRecord>(sink);
  record.table = kFileLogSinkClass.Table();
  // Must be 0 before FileLogSinkOpen or FileLogSinkDestroy runs, because both close whatever
  // nonzero stream they find.
  record.stream = 0;
  return sink;
}

void FileLogSinkDestroy(uint32_t sink) {
  vdk::guest::Enter<"FileLogSinkDestroy">();
  StreamLogSinkRecord& record = At<StreamLogSinkRecord>(sink);
  // The file class's table is put back for the time of the cleanup and the base's follows at the
  // end, the order in which C++ destructors step down through their classes.
  record.table = kFileLogSinkClass.Table();
  if (const uint32_t stream = record.stream; stream != 0) {
    vdk::files::Fclose(stream);
    // Clearing the word keeps a later destroy or open from closing the same stream twice.
    record.stream = 0;
  }
  LogSinkBaseInit(sink);
}

uint32_t FileLogSinkOpen(uint32_t sink, uint32_t path) {
  vdk::guest::Enter<"FileLogSinkOpen">();
  StreamLogSinkRecord& record = At<StreamLogSinkRecord>(sink);
  // The old file is closed before the new one is tried. If the new open fails, the sink is left
  // without a file and does not return to the old one.
  if (const uint32_t stream = record.stream; stream != 0) {
    vdk::files::Fclose(stream);
    record.stream = 0;
  }
  const uint32_t stream = vdk::files::Fopen(path, kLogFileMode.Address());
  record.stream = stream;
  return stream != 0 ? 1 : 0;
}

void FileLogSinkWrite(uint32_t sink, uint32_t message) {
  vdk::guest::Enter<"FileLogSinkWrite">();
  const uint32_t stream = At<StreamLogSinkRecord>(sink).stream;
  // Without an open file the message is dropped silently.
  if (stream != 0) WriteToStream(stream, MessageText(message));
}

int32_t FileLogSinkFlush(uint32_t sink) {
  vdk::guest::Enter<"FileLogSinkFlush">();
  const uint32_t stream = At<StreamLogSinkRecord>(sink).stream;
  // No open file answers 0, the same value as a successful flush, so the result does not tell
  // whether a file was open.
  return stream != 0 ? vdk::files::Fflush(stream) : 0;
}

void TripleOwnerDestroy(uint32_t logger) {
  vdk::guest::Enter<"TripleOwnerDestroy">();
  LoggerRecord& record = At<LoggerRecord>(logger);
  record.table = kLoggerClass.Table();
  // The formatter goes first, then A, then C. The fields keep their old addresses, so the logger's
  // members must not be used or destroyed again after this.
  DestroyOwned(record.member_b);
  DestroyOwned(record.member_a);
  DestroyOwned(record.member_c);
}

void LoggerSetMemberA(uint32_t logger, uint32_t object, uint8_t delete_old) {
  vdk::guest::Enter<"LoggerSetMemberA">();
  LoggerRecord& record = At<LoggerRecord>(logger);
  const uint32_t previous = record.member_a;
  // The new object is in place before the old one is destroyed, so code run by that destructor
  // finds the new one. With delete_old 0 the old object lives on and the caller must keep track of
  // it.
  record.member_a = object;
  if (previous != 0 && delete_old != 0) DestroyOwned(previous);
}

void LoggerSetFormatter(uint32_t logger, uint32_t object) {
  vdk::guest::Enter<"LoggerSetFormatter">();
  // Unlike member A, the old formatter is always destroyed, and before the new one is stored, so
  // the field still names it while its destructor runs. Passing the formatter already held would
  // leave the field naming a destroyed object.
  DestroyOwned(At<LoggerRecord>(logger).member_b);
  At<LoggerRecord>(logger).member_b = object;
}

void LoggerSetMemberC(uint32_t logger, uint32_t object) {
  vdk::guest::Enter<"LoggerSetMemberC">();
  // Same order and same precondition as LoggerSetFormatter: the new object must differ from the
  // one held.
  DestroyOwned(At<LoggerRecord>(logger).member_c);
  At<LoggerRecord>(logger).member_c = object;
}

void LoggerWrite(uint32_t logger, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"LoggerWrite">();
  using Three = void(uint32_t, uint32_t, uint32_t, uint32_t);
  using Two = void(uint32_t, uint32_t, uint32_t);
  // Read once, so all the calls below go to the same formatter even if one of them changes the
  // member. It is not tested for 0, so LoggerSetFormatter must have installed one before.
  const uint32_t formatter = At<LoggerRecord>(logger).member_b;
  // Every call below gets this reduced value and none gets b itself. The subtraction is unsigned,
  // so b = 5 gives 3 and b = 1 gives 0xFFFFFFFF.
  const uint32_t shifted = b - 2;
  vdk::guest::CallMethod<Three>(1, formatter, a, shifted, c);
  vdk::guest::CallMethod<Two>(2, formatter, a, shifted);
  // The logger's own slot runs between the formatter's slots 2 and 3, so the formatter has two
  // steps before it and three after. Only this call and the formatter's slot 1 receive c.
  vdk::guest::CallMethod<Three>(kLoggerWriteSlot, logger, a, shifted, c);
  vdk::guest::CallMethod<Two>(3, formatter, a, shifted);
  vdk::guest::CallMethod<Two>(4, formatter, a, shifted);
  vdk::guest::CallMethod<Two>(5, formatter, a, shifted);
}

}  // namespace tavo::online::foundation
