// The per-frame input update of four pads against a memcpy of the same state, in one run:
// - InputFrame/line:0 and line:1: the pad reader (four state queries through the console input
//   service, each unpacked into its pad record) and the device layer's poll (four pad device
//   updates with their direction bits and history pushes), the pads changing every frame; without
//   and with the reader's diagnostic line on a change of pad 0 (formatted into a sink that drops
//   it). These are two plain figures, not a pair: both run the same code on the same pads, so
//   there is nothing of two sides to compare, and the frame has no native road of its own (its
//   floor is MemcpyBaseline);
// - PadReader and PadDevices: the two halves on their own;
// - MemcpyBaseline: one memcpy of what the frame writes (the pad table, the four device states
//   and a history entry each).
// Compare time per iteration against MemcpyBaseline. While they run, the log goes to that
// dropping sink instead of standard error (a frame's line would otherwise be most of the output).
//
// Built when the benchmark program links the recompiled game (its headers are then reachable).
#if __has_include("script/input/input_api.h")

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/base_sink.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/input/input_system.h>
#include <vdkruntime/logging.h>

#include "engine/memory/input_devices.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "guest_pair_bench.h"
#include "script/errors/errors_api.h"
#include "script/input/input_api.h"

namespace {

namespace input = tavo::script::input;
namespace memory = tavo::engine::memory;

constexpr size_t kStateBytes =
    sizeof(input::PadTable) +
    input::kPadCount * (sizeof(input::DeviceState) + sizeof(input::HistoryEntry));

// A sink that formats each line as the console sink does and drops it.
class DroppingSink : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    benchmark::DoNotOptimize(line.data());
  }
  void flush_() override {}
};

// While it lives, the log goes to a dropping sink instead of standard error, and the category of
// the pad reader's line is at the level given.
class QuietLog {
 public:
  QuietLog() : sink_(std::make_shared<DroppingSink>()) {
    vdk::logging::AddSink(sink_);
    vdk::logging::RemoveSink(vdk::logging::ConsoleSink());
  }
  ~QuietLog() {
    vdk::logging::SetCategoryLevel(core_, level_);
    vdk::logging::AddSink(vdk::logging::ConsoleSink());
    vdk::logging::RemoveSink(sink_);
  }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

  // The pad reader's line on (info, as the game runs) or off.
  void PadLine(bool on) {
    vdk::logging::SetCategoryLevel(core_, on ? spdlog::level::info : spdlog::level::warn);
  }

 private:
  spdlog::sink_ptr sink_;
  vdk::LogCategoryId core_ = vdk::RegisterLogCategory("core");
  spdlog::level::level_enum level_ = vdk::logging::CategoryLevel(core_);
};

// Guest memory with the image region, the function table, a process heap and a bound guest
// thread; the heap manager, the device layer and pad slots 0-3 set up as at start-up; four
// scripted pads.
class InputEnvironment {
 public:
  InputEnvironment() : system_(vdk::input::InputOptions{.sdl_controllers = false}) {
    std::memset(vdk::mem::Host(guest_.base(), memory::kInputRegistry.address()), 0,
                sizeof(memory::InputRegistry));
    *memory::kHeapModule = tavo::script::errors::kUnregisteredModule;
    *memory::kHeapModule = tavo::script::errors::kInitErrorRecords();
    memory::kInitHeapManager(10);
    memory::InitInputDevices(0, 0);
    input::ResetPadDevices();
    for (uint32_t k = 0; k < input::kPadCount; ++k) {
      devices_[k] = input::kInputBlock->sources[input::kFirstPadSlotSource + k].device;
    }
  }
  ~InputEnvironment() { memory::ShutdownInputDevices(); }
  InputEnvironment(const InputEnvironment&) = delete;
  InputEnvironment& operator=(const InputEnvironment&) = delete;

  // The pads' state of frame n: buttons and sticks that change every frame.
  void Script(uint32_t frame) {
    for (uint32_t k = 0; k < input::kPadCount; ++k) {
      const auto phase = static_cast<int16_t>((frame * 977 + k * 4099) & 0x7FFF);
      system_.ScriptState(k, {.buttons = static_cast<uint16_t>((frame + k) * 0x1111),
                              .left_trigger = static_cast<uint8_t>(frame),
                              .thumb_lx = phase,
                              .thumb_ly = static_cast<int16_t>(-phase),
                              .thumb_rx = static_cast<int16_t>(phase / 2)});
    }
  }
  uint8_t* base() const { return guest_.base(); }
  uint32_t device(uint32_t k) const { return devices_[k]; }

 private:
  tavo::bench::GuestBenchEnvironment guest_{16};
  vdk::input::InputSystem system_;
  uint32_t devices_[input::kPadCount] = {};
};

void InputFrame(benchmark::State& state) {
  QuietLog log;
  InputEnvironment environment;
  log.PadLine(state.range(0) != 0);
  uint32_t frame = 0;
  for (auto _ : state) {
    environment.Script(frame++);
    input::ReadPadStates(input::kPadTable);
    benchmark::DoNotOptimize(memory::PollInputDevices(input::kPadDevice, 2));
  }
}
BENCHMARK(InputFrame)->ArgName("line")->Arg(0)->Arg(1);

void PadReader(benchmark::State& state) {
  QuietLog log;
  InputEnvironment environment;
  uint32_t frame = 0;
  for (auto _ : state) {
    environment.Script(frame++);
    input::ReadPadStates(input::kPadTable);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PadReader);

void PadDevices(benchmark::State& state) {
  QuietLog log;
  InputEnvironment environment;
  environment.Script(1);
  input::ReadPadStates(input::kPadTable);
  for (auto _ : state) {
    benchmark::DoNotOptimize(memory::PollInputDevices(input::kPadDevice, 2));
  }
}
BENCHMARK(PadDevices);

// The scripting of the frames' pad states alone, to subtract from InputFrame and PadReader.
void ScriptOnly(benchmark::State& state) {
  QuietLog log;
  InputEnvironment environment;
  uint32_t frame = 0;
  for (auto _ : state) {
    environment.Script(frame++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScriptOnly);

void MemcpyBaseline(benchmark::State& state) {
  std::vector<uint8_t> source(kStateBytes, 0x5A);
  std::vector<uint8_t> target(kStateBytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kStateBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyBaseline);

}  // namespace

#endif
