// The level play record: begin, pause, resume, count, end and the report line.
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/stats_api.h"
#include "frontend/services/stats_internal.h"

namespace tavo::frontend::services {

using vdk::GuestPtr;

namespace {

// The game's texts of the record: the request keys, the line's format, the end states' names.
inline constexpr char kBeginKey[] = "level_begin";
inline constexpr char kReportKey[] = "level_report";
// The fields are level name, seconds, event count, progress and end state. Report must pass its
// arguments in this order and with these types.
inline constexpr char kReportFormat[] = "%s %.1f %u %u %s";
// The position is the end state's number: 0 is left, 1 completed, 2 failed. BeginLevelPlayRecord
// passes 0 when it ends the previous play itself, so the order must stay.
inline constexpr const char* kStateNames[kLevelPlayStateCount] = {"left", "completed", "failed"};
// What the line shows for an end state without a name.
inline constexpr char kNoStateText[] = "unknown";
inline constexpr double kMillisecondsPerSecond = 1000.0;

// The array reference accepts only buffers of kLevelPlayTextSize, the size that
// InstallLevelPlayTexts writes with.
uint32_t TextAddress(const char (&field)[kLevelPlayTextSize]) {
  return vdk::guest::AddressOf(&field[0]);
}

uint64_t Now() {
  return stats_links::TickCount();
}

void Report(GuestPtr<LevelPlayRecord> record) {
  InstallLevelPlayTexts();
  const LevelPlayRecord& r = *record;
  uint32_t state = LevelPlayStateName(record, r.end_state);
  // A state outside the table, such as 7, has no name and gives address 0, which must not reach
  // the format's last %s.
  if (state == 0) state = TextAddress(kStats->no_state_text);
  // The play time passes through single precision before the division, as the console does.
  const float rounded =
      static_cast<float>(static_cast<double>(static_cast<uint64_t>(r.play_time_ms)));
  // Single precision holds whole milliseconds exactly up to 16777216, about 4.7 hours; above that
  // some values are rounded. A time of 83456 becomes 83.456 and prints as 83.5.
  const double seconds = static_cast<double>(rounded) / kStats->seconds_divisor;
  // An unnamed level has address 0, so the empty text stands in for it.
  const uint32_t name = r.level_name != 0 ? static_cast<uint32_t>(r.level_name)
                                          : vdk::guest::AddressOf(&kStats->empty_text[0]);
  // The line is built in a buffer shared by all records, so each report overwrites the one before.
  const uint32_t line = vdk::guest::AddressOf(&kStats->report_line[0]);
  vdk::crt::Snprintf(line, kLevelPlayLineSize, TextAddress(kStats->report_format),
                     {name, seconds, static_cast<uint32_t>(r.event_count),
                      static_cast<uint32_t>(r.progress), state});
  // This index is one past the limit given to Snprintf, so the buffer needs at least
  // kLevelPlayLineSize + 1 bytes. It ends a line that filled the whole limit.
  kStats->report_line[kLevelPlayLineSize] = 0;
  stats_links::SendRequest(TextAddress(kStats->report_key), line);
}

void SetName(GuestPtr<LevelPlayRecord> record, uint32_t name) {
  // The text is read before the old copy is freed, so name may even point at the record's own
  // level_name.
  const std::string text = name != 0 ? vdk::guest::ReadString(name, kLevelNameMax) : std::string();
  const uint32_t old = record->level_name;
  // Stays 0 for a null or empty name and when memory runs out; the play then goes on without a
  // name.
  uint32_t copy = 0;
  if (!text.empty()) {
    // One byte more than the text for its terminator: "abc" takes 4.
    copy = vdk::crt::OperatorNew(static_cast<uint32_t>(text.size() + 1));
    if (copy == 0) {
      VDK_LOG_WARN(stats_links::StatsLog(), "level play: no memory for the level name");
    } else {
      vdk::guest::WriteString(copy, text, static_cast<uint32_t>(text.size() + 1));
    }
  }
  record->level_name = copy;
  if (old != 0) vdk::crt::OperatorDelete(old);
}

}  // namespace

void InstallLevelPlayTexts() {
  StatsGlobals& g = *kStats;
  // The texts are written once, and the flag is set last. Each function that uses them can
  // therefore call this first at little cost.
  if (g.texts_installed != 0) return;
  auto put = [](char(&field)[kLevelPlayTextSize], const char* text) {
    vdk::guest::WriteString(vdk::guest::AddressOf(&field[0]), text, kLevelPlayTextSize);
  };
  put(g.begin_key, kBeginKey);
  put(g.report_key, kReportKey);
  put(g.report_format, kReportFormat);
  for (uint32_t i = 0; i < kLevelPlayStateCount; ++i)
    put(g.state_names[i], kStateNames[i]);
  put(g.no_state_text, kNoStateText);
  g.empty_text[0] = 0;
  g.seconds_divisor = kMillisecondsPerSecond;
  g.texts_installed = 1;
}

// Overwrites level_name without freeing it, so it is meant for raw memory and not for a record
// already in use.
void ConstructLevelPlayRecord(GuestPtr<LevelPlayRecord> record) {
  vdk::guest::Enter<"ConstructLevelPlayRecord">();
  InstallLevelPlayTexts();
  LevelPlayRecord& r = *record;
  r.progress = 0;
  // -1 tells BeginLevelPlayRecord that there is no earlier play to report.
  r.level_index = -1;
  r.level_name = 0;
  r.event_count = 0;
  r.play_time_ms = 0;
  r.resume_tick = 0;
  r.end_state = 0;
}

void DestroyLevelPlayRecord(GuestPtr<LevelPlayRecord> record) {
  vdk::guest::Enter<"DestroyLevelPlayRecord">();
  if (record->level_name != 0) vdk::crt::OperatorDelete(record->level_name);
  // Clearing the address keeps a second destroy from freeing the name twice.
  record->level_name = 0;
}

void BeginLevelPlayRecord(GuestPtr<LevelPlayRecord> record, uint32_t name, int32_t level_index) {
  vdk::guest::Enter<"BeginLevelPlayRecord">();
  // The earlier play's line has to go out first, because the steps below replace the name, counts
  // and time that it prints.
  if (record->level_index != -1) EndLevelPlayRecord(record, 0);
  SetName(record, name);
  record->level_index = level_index;
  record->progress = 0;
  record->event_count = 0;
  record->play_time_ms = 0;
  record->resume_tick = Now();
  ClearLevelPlayKey(record);
}

void EndLevelPlayRecord(GuestPtr<LevelPlayRecord> record, uint32_t end_state) {
  vdk::guest::Enter<"EndLevelPlayRecord">();
  record->end_state = end_state;
  // The last span is added before Report, which reads the total and the end state from the record.
  record->play_time_ms = record->play_time_ms + (Now() - record->resume_tick);
  Report(record);
}

void PauseLevelPlayRecord(GuestPtr<LevelPlayRecord> record) {
  vdk::guest::Enter<"PauseLevelPlayRecord">();
  // Adds the span since the last begin or resume. Resumed at 1000 and paused at 4000 adds 3000;
  // resumed at 9000 and ended at 10000 adds 1000, so the total is 4000 without the pause.
  record->play_time_ms = record->play_time_ms + (Now() - record->resume_tick);
}

void ResumeLevelPlayRecord(GuestPtr<LevelPlayRecord> record) {
  vdk::guest::Enter<"ResumeLevelPlayRecord">();
  record->resume_tick = Now();
}

void CountLevelPlayEvent(GuestPtr<LevelPlayRecord> record) {
  vdk::guest::Enter<"CountLevelPlayEvent">();
  record->event_count = record->event_count + 1;
}

void SetLevelPlayProgress(GuestPtr<LevelPlayRecord> record, uint32_t value) {
  vdk::guest::Enter<"SetLevelPlayProgress">();
  record->progress = value;
}

void ClearLevelPlayKey(GuestPtr<LevelPlayRecord> record) {
  vdk::guest::Enter<"ClearLevelPlayKey">();
  (void)record;
  InstallLevelPlayTexts();
  // Sends the begin key with an empty value; the record plays no part in it.
  stats_links::SendRequest(TextAddress(kStats->begin_key),
                           vdk::guest::AddressOf(&kStats->empty_text[0]));
}

uint32_t LevelPlayStateName(GuestPtr<LevelPlayRecord> /*record*/, uint32_t state) {
  vdk::guest::Enter<"LevelPlayStateName">();
  // The test comes before the array access, and 0 is the answer that Report replaces with its own
  // text.
  if (state >= kLevelPlayStateCount) return 0;
  InstallLevelPlayTexts();
  return TextAddress(kStats->state_names[state]);
}

}  // namespace tavo::frontend::services
