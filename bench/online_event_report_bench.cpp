// A batch of 100 events, ratio in one run: the event list written as an event-list field into a
// new call message (the u32 count, then per event u32 kind, name, value, u32 time and extra as
// string fields, least significant byte first), finished, and read back into an event list of the
// framework (emptied first, the count checked against the bytes left, each text's count checked
// before its storage is taken, one list node and three string blocks per event), then the message
// released. The host side is the same encoding on native-endian host data: a std::list of events
// with std::string texts written into a std::vector behind a 4-byte length header and read back
// into another std::list through a cursor with the same bound tests. Each message takes a fresh
// buffer of 1,024 bytes, as the guest message takes a pooled one.
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kEvents = 100;
constexpr uint32_t kMessage = 0x82600000;
constexpr uint32_t kList = 0x82600100;
constexpr uint32_t kReadList = 0x82600110;
constexpr uint32_t kRecord = 0x82600200;
constexpr uint32_t kText = 0x82600300;

struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

struct HostEvent {
  uint32_t kind = 0;
  std::string name, value;
  uint32_t time = 0;
  std::string extra;
};

std::string NameOf(uint32_t i) { return "player_event_" + std::to_string(i); }
std::string ValueOf(uint32_t i) { return "level=3;score=" + std::to_string(1000 + i); }

class HostWire {
 public:
  // A fresh buffer per message of the pooled storage's 1,024 bytes, growing as the message
  // grows (the guest message takes a pooled buffer and grows it by doubling).
  void Reset() {
    bytes_ = std::vector<uint8_t>();
    bytes_.reserve(1024);
    bytes_.assign(4, 0);
    position_ = 4;
  }
  void Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Text(const std::string& text) {
    const auto count = static_cast<uint16_t>(text.size() + 1);
    bytes_.push_back(static_cast<uint8_t>(count));
    bytes_.push_back(static_cast<uint8_t>(count >> 8));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
  }
  void Finish() {
    const auto length = static_cast<uint32_t>(bytes_.size() - 4);
    for (int i = 0; i < 4; ++i) bytes_[i] = static_cast<uint8_t>(length >> (8 * i));
  }
  size_t Left() const { return bytes_.size() - position_; }
  bool ReadWord(uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{bytes_[position_ + i]} << (8 * i);
    position_ += 4;
    return true;
  }
  bool ReadText(std::string& text) {
    if (Left() < 2) return false;
    const uint32_t count = bytes_[position_] | uint32_t{bytes_[position_ + 1]} << 8;
    if (Left() - 2 < count) return false;
    position_ += 2;
    if (count == 0) return true;
    const char* chars = reinterpret_cast<const char*>(bytes_.data() + position_);
    text.assign(chars, strnlen(chars, count));
    position_ += count;
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 4;
};

void WriteHost(HostWire& wire, const std::list<HostEvent>& events) {
  wire.Word(static_cast<uint32_t>(events.size()));
  for (const HostEvent& e : events) {
    wire.Word(e.kind);
    wire.Text(e.name);
    wire.Text(e.value);
    wire.Word(e.time);
    wire.Text(e.extra);
  }
}

bool ReadHost(HostWire& wire, std::list<HostEvent>& events) {
  events.clear();
  uint32_t count = 0;
  if (!wire.ReadWord(count) || uint64_t{count} * 14 > wire.Left()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    HostEvent e;
    const bool read = wire.ReadWord(e.kind) && wire.ReadText(e.name) && wire.ReadText(e.value) &&
                      wire.ReadWord(e.time) && wire.ReadText(e.extra);
    if (!read) return false;
    events.push_back(std::move(e));
  }
  return true;
}

void PlantText(uint32_t string, const std::string& text) {
  for (size_t i = 0; i <= text.size(); ++i)
    vdk::guest::At<uint8_t>(kText + static_cast<uint32_t>(i)) = i < text.size() ? text[i] : 0;
  tavo::online::strings::StringAssignCStr(string, kText);
}

void EventBatchVsHostBuffers(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  FreshFramework fresh;
  std::list<HostEvent> host_events;
  pt::ConstructEventRecordList(kList);
  pt::ConstructEventRecordList(kReadList);
  for (uint32_t i = 0; i < kEvents; ++i) {
    host_events.push_back({i % 4, NameOf(i), ValueOf(i), 250 * i, ""});
    pt::ConstructQueuedEventRecord(kRecord);
    vdk::guest::At<vdk::be_u32>(kRecord + 4) = i % 4;
    vdk::guest::At<vdk::be_u32>(kRecord + 16) = 250 * i;
    PlantText(kRecord + 8, NameOf(i));
    PlantText(kRecord + 12, ValueOf(i));
    pt::AppendEventRecord(kList, kRecord);
    pt::DestroyQueuedEventRecord(kRecord);
  }
  HostWire wire;
  std::list<HostEvent> host_read;
  uint64_t sink = 0;
  tavo::bench::TimePair(
      state, kEvents,
      [&] {
        wire.Reset();
        WriteHost(wire, host_events);
        wire.Finish();
        sink += ReadHost(wire, host_read) ? host_read.size() : 0;
        benchmark::DoNotOptimize(sink);
      },
      [&] {
        ser::CallMessageInit(kMessage);
        pt::WriteEventListField(kMessage, kList);
        ser::FinishMessage(kMessage);
        sink += pt::ReadEventListField(kMessage, kReadList) ? 1 : 0;
        tavo::online::foundation::DetachAndReleaseHeld(kMessage);
        benchmark::DoNotOptimize(sink);
      },
      "host_event_ns", "guest_event_ns");
  if (pt::EventRecordListCount(kReadList) != kEvents) state.SkipWithError("the batch did not read back");
  pt::DestroyEventRecordList(kList);
  pt::DestroyEventRecordList(kReadList);
}
BENCHMARK(EventBatchVsHostBuffers)->Iterations(500);

}  // namespace
