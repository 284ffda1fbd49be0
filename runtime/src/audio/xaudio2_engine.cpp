/*
 * Guest programs play sound through engine and voice objects that are blocks of guest memory with
 * method tables, while the host keeps the real state in an Engine found by the block's address in
 * a global map. A mastering voice brings the output and normally a processing thread, which runs
 * passes while too little output is queued: start callbacks, mix, voice events, end callbacks,
 * submit. API calls find the engine, take its mutex and then touch its voices. Passes release that
 * mutex around guest callbacks, so these may call back in. The global mutex may be taken while an
 * engine's is held, never the reverse.
 */
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <vdk/guest/method.h>
#include <vdk/ppc/memory.h>

#include "vdkruntime/audio/sdl_audio_system.h"
#include "vdkruntime/audio/xaudio2.h"
#include "vdkruntime/audio/xma2_voice.h"
#include "vdkruntime/guest_memory.h"
#include "vdkruntime/guest_thread_scope.h"
#include "vdkruntime/heap/process_heap.h"
#include "vdkruntime/logging.h"
#include "vdkruntime/own_entries.h"

namespace vdk::audio::xaudio2 {
namespace {

namespace rec = record;

LogCategoryId AudioLog() {
  static const LogCategoryId id = RegisterLogCategory("audio");
  return id;
}

// The engine's guest block: the engine object, then the method tables of the engine, the
// mastering voice and source voices.
constexpr uint32_t kEngineTable = 16;
// The tables follow one another in a single block, each entry a 4-byte guest address.
constexpr uint32_t kMasterTable = kEngineTable + 4 * slot::kEngineSlots;
constexpr uint32_t kSourceTable = kMasterTable + 4 * slot::kVoiceSlots + 4;
constexpr uint32_t kEngineBlockSize = kSourceTable + 4 * slot::kSourceVoiceSlots;
constexpr uint32_t kVoiceMethodsFirst = slot::kEngineSlots;  // index in kAudioMethods

// Output wanted ahead of the device: four passes (about 21 ms).
constexpr size_t kOutputAhead = 4 * kPassFrames * AudioSystem::kChannels * sizeof(float);

// Usable from guest threads and from host threads, which fall back to the active guest memory.
// Null when there is neither, so API calls test it before touching guest addresses.
uint8_t* GuestBase() {
  return guest::HasCurrentThread()
             ? guest::Base()
             : (memory::GuestMemory::Active() != nullptr ? memory::GuestMemory::Active()->base()
                                                         : nullptr);
}

// A missing process heap gives 0, the same answer callers handle as out of memory.
uint32_t AllocateZeroed(uint32_t size) {
  heap::GuestHeap* heap = heap::ProcessHeap();
  return heap != nullptr ? heap->AllocateZeroed(1, size, 16) : 0;
}

// Address 0 is accepted and does nothing.
void FreeBlock(uint32_t address) {
  if (heap::GuestHeap* heap = heap::ProcessHeap(); heap != nullptr && address != 0)
    heap->Free(address);
}

// The word's bits are reinterpreted as a float, not converted from an integer value.
float LoadFloat(uint8_t* base, uint32_t address) {
  return std::bit_cast<float>(mem::Load32(base, address));
}

// An output that plays nothing and drains in real time: used when the host has no audio.
class SilentOutput final : public AudioSystem {
 public:
  std::string_view name() const override { return "silent"; }
  bool Submit(std::span<const float> interleaved) override {
    // Time passed so far is charged to the old queue first; otherwise the new samples would count
    // as partly played on arrival.
    Drain();
    queued_ += interleaved.size_bytes();
    return true;
  }
  size_t queued_bytes() const override {
    // The query is const in the interface, yet the count is right only after the elapsed time has
    // been taken off.
    const_cast<SilentOutput*>(this)->Drain();
    return queued_;
  }
  void Pause() override {}
  void Resume() override {}

 private:
  void Drain() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    const size_t played = static_cast<size_t>(seconds * kSampleRate) * kChannels * sizeof(float);
    // The clock mark moves only when at least one whole frame has played. Polls closer together
    // than a frame would otherwise each round down to zero and the queue would never drain.
    if (played > 0) {
      // The minimum stops the unsigned count from wrapping when more time has passed than was
      // queued.
      queued_ -= std::min(queued_, played);
      last_ = now;
    }
  }
  size_t queued_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

struct Voice {
  uint32_t object = 0;
  bool master = false;
  std::unique_ptr<SourceVoice> source;  // null for the mastering voice
  // Guest address of the callback object; 0 means none, and the voice's events are then discarded.
  uint32_t callback = 0;
  bool routed = true;  // false: an empty send list, heard nowhere
};

struct Engine {
  uint32_t block = 0;
  // Guards the voices, the output, the thread object and the pass state. It is not recursive and
  // must be free while guest code runs.
  std::mutex mu;
  std::condition_variable pass_done;
  uint32_t refs = 1;
  std::map<uint32_t, std::unique_ptr<Voice>> voices;  // by guest object
  // Plain pointers into voices, so an entry has to leave this list before its voice is erased.
  std::vector<Voice*> order;                          // source voices, oldest first
  // Guest object of the mastering voice, 0 while there is none; no pass starts then.
  uint32_t master = 0;
  uint32_t master_channels = 0;
  float master_volume = 1.0f;
  std::unique_ptr<AudioSystem> output;
  std::thread thread;
  // The stop request of the thread in `thread`: each processing thread has its own, so one
  // detached by its own callback stays stopped when that callback starts the next.
  std::shared_ptr<std::atomic<bool>> stop;
  // True from the start of a pass to its end, including the stretches where mu is released for
  // callbacks. Holding mu is therefore no proof that no pass is under way.
  bool in_pass = false;
  // Counts finished passes, which lets a waiter notice that its pass ended even if the next has
  // already begun.
  uint64_t passes = 0;
  std::vector<float> mix;
  std::vector<float> stereo;
};

// The engine whose pass runs on this thread (its callbacks are running), or null.
thread_local const Engine* tls_pass_engine = nullptr;

struct Globals {
  std::mutex mu;
  std::map<uint32_t, std::shared_ptr<Engine>> engines;
  DecoderFactory decoders = &CreateXma2FrameDecoder;
  OutputFactory outputs;
  // When false, mastering voices start no thread and passes run only through RunPass.
  bool threads = true;
  // Processing threads not yet ended, detached ones included.
  uint32_t running = 0;
  std::condition_variable ended;
};

Globals& G() {
  static Globals* globals = new Globals();  // outlives every engine, never destroyed
  return *globals;
}

// The returned shared pointer keeps the engine alive after the global lock is dropped, even if
// another thread releases it and takes it out of the map.
std::shared_ptr<Engine> FindEngine(uint32_t engine) {
  std::lock_guard lock(G().mu);
  auto it = G().engines.find(engine);
  return it != G().engines.end() ? it->second : nullptr;
}

// The engine a voice object belongs to (its +4 word), or null.
std::shared_ptr<Engine> EngineOfVoice(uint32_t voice) {
  // The word read from guest memory only selects an engine; callers still look the object up among
  // that engine's voices.
  uint8_t* base = GuestBase();
  if (voice == 0 || base == nullptr) return nullptr;
  return FindEngine(mem::Load32(base, voice + rec::kVoiceEngine));
}

// Call with engine.mu held; the pointer is good only as long as no one can erase the voice.
Voice* FindVoice(Engine& engine, uint32_t voice) {
  auto it = engine.voices.find(voice);
  return it != engine.voices.end() ? it->second.get() : nullptr;
}

// first is an index in kAudioMethods, and consecutive methods fill consecutive table slots.
void WriteTable(uint8_t* base, uint32_t table, uint32_t first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    mem::Store32(base, table + 4 * i, own::kAudioMethods.Address(first + i));
}

// A pass's callbacks for one voice: delivered in order once the lock is released.
struct Delivery {
  // A copy of the address, not a Voice pointer: an earlier callback in the same pass may destroy
  // the voice before its events are delivered.
  uint32_t callback;
  std::vector<VoiceEvent> events;
};

void DeliverEvents(const Delivery& d) {
  for (const VoiceEvent& e : d.events) {
    switch (e.kind) {
      case VoiceEventKind::kBufferStart:
        guest::CallMethod<void(uint32_t, uint32_t)>(callback::kBufferStart, d.callback, e.context);
        break;
      case VoiceEventKind::kLoopEnd:
        guest::CallMethod<void(uint32_t, uint32_t)>(callback::kLoopEnd, d.callback, e.context);
        break;
      case VoiceEventKind::kBufferEnd:
        guest::CallMethod<void(uint32_t, uint32_t)>(callback::kBufferEnd, d.callback, e.context);
        break;
      case VoiceEventKind::kStreamEnd:
        // The end of a stream belongs to no single buffer, so no context goes with it.
        guest::CallMethod<void(uint32_t)>(callback::kStreamEnd, d.callback);
        break;
    }
  }
}

// One pass: pass-start callbacks, the mix, the voices' callbacks, the output. Runs on a guest
// thread; no lock is held while guest code runs.
bool Pass(Engine& engine) {
  uint8_t* base = guest::Base();
  // Marks this thread as being inside the engine's pass, so StopThread and WaitForPass do not wait
  // for themselves. The destructor puts the previous mark back on every return, which also covers
  // a pass of another engine run from within a callback.
  struct PassMark {
    explicit PassMark(const Engine* e) : previous(tls_pass_engine) { tls_pass_engine = e; }
    ~PassMark() { tls_pass_engine = previous; }
    const Engine* previous;
  } mark(&engine);
  std::vector<std::pair<uint32_t, uint32_t>> starts;  // callback, bytes required
  {
    std::lock_guard lock(engine.mu);
    // Nothing has been marked or counted yet, so this early exit needs no notification.
    if (engine.master == 0) return false;
    engine.in_pass = true;
    for (Voice* v : engine.order) {
      // Only collected here, because calling the guest with the lock held would deadlock as soon
      // as the callback used a voice.
      if (v->callback != 0 && v->source->started())
        starts.emplace_back(v->callback, v->source->BytesRequired(kPassFrames));
    }
  }
  // Runs ahead of the mix, so a voice can be handed more data in its callback before this pass
  // reads it.
  for (const auto& [cb, bytes] : starts)
    guest::CallMethod<void(uint32_t, uint32_t)>(callback::kPassStart, cb, bytes);

  std::vector<Delivery> deliveries;
  {
    // The voice list is walked afresh: callbacks may have created, stopped or destroyed voices
    // since the lock was released.
    std::lock_guard lock(engine.mu);
    const uint32_t channels = engine.master_channels;
    engine.mix.assign(size_t{kPassFrames} * channels, 0.0f);
    for (Voice* v : engine.order) {
      if (!v->source->started()) continue;
      Delivery d{v->callback, {}};
      if (v->routed) {
        v->source->Mix(base, engine.mix.data(), kPassFrames, &d.events);
      } else {
        // Heard nowhere, yet it plays on: mixed into a scratch pass that is dropped.
        std::vector<float> drop(size_t{kPassFrames} * channels, 0.0f);
        // Playing into the scratch buffer keeps the voice's position moving and its buffer events
        // coming, as for an audible voice.
        v->source->Mix(base, drop.data(), kPassFrames, &d.events);
      }
      if (d.callback != 0 && !d.events.empty()) deliveries.push_back(std::move(d));
    }
    engine.stereo.resize(size_t{kPassFrames} * AudioSystem::kChannels);
    // The master volume is applied here, once for the whole mix.
    DownmixToStereo(engine.mix.data(), channels, kPassFrames, engine.master_volume,
                    engine.stereo.data());
  }
  for (const Delivery& d : deliveries)
    DeliverEvents(d);
  // Goes to the voices that got a pass start, even if one has stopped since, so the two calls stay
  // paired.
  for (const auto& entry : starts)
    guest::CallMethod<void(uint32_t)>(callback::kPassEnd, entry.first);
  {
    std::lock_guard lock(engine.mu);
    // State and counter change under the lock and the notification follows, so a waiter cannot
    // miss the end of the pass.
    engine.in_pass = false;
    ++engine.passes;
    // A callback may have destroyed the mastering voice and its output during this pass; the mix
    // is dropped then.
    if (engine.output != nullptr) engine.output->Submit(engine.stereo);
  }
  engine.pass_done.notify_all();
  return true;
}

// The thread holds the engine: one detached by its own callback's Release ends on a live engine.
void ProcessingThread(std::shared_ptr<Engine> engine, std::shared_ptr<std::atomic<bool>> stop) {
  // Lowers the count on every way out, including the one without a guest stack. It is declared
  // before the guest scope, so it is destroyed after it: once the count reaches zero, no
  // processing thread still holds such a scope.
  struct Running {
    ~Running() {
      std::lock_guard lock(G().mu);
      --G().running;
      G().ended.notify_all();
    }
  } running;
  runtime::GuestThreadScope scope;
  if (!scope.ok()) {
    VDK_LOG_ERROR(AudioLog(), "The audio processing thread has no guest stack; no sound plays");
    return;
  }
  {
    // Started from a callback of the thread before it: that pass ends first.
    std::unique_lock lock(engine->mu);
    // An older, detached thread may still be in its last pass; starting now would run two passes
    // over the same mix buffers.
    engine->pass_done.wait(lock, [&] { return !engine->in_pass; });
  }
  while (!stop->load(std::memory_order_acquire)) {
    size_t queued = 0;
    {
      std::lock_guard lock(engine->mu);
      // No output counts as an empty queue, so the loop goes to Pass, which returns false when
      // there is no mastering voice, and sleeps for a millisecond instead of spinning.
      queued = engine->output != nullptr ? engine->output->queued_bytes() : 0;
    }
    if (queued < kOutputAhead) {
      if (!Pass(*engine)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// The thread object is taken under the engine's lock: a callback's Release on the processing
// thread and StopProcessing on another may both stop it, and only one may detach or join it.
void StopThread(Engine& engine) {
  std::thread thread;
  {
    std::lock_guard lock(engine.mu);
    // Covers a thread never started, one already detached and one another caller has taken to
    // join.
    if (!engine.thread.joinable()) return;
    engine.stop->store(true, std::memory_order_release);
    // Joining here would make a thread wait for itself.
    if (tls_pass_engine == &engine) {
      // Asked from one of the engine's own callbacks: the thread ends after this pass (or, when
      // it is a newer thread than the one calling, before its first).
      engine.thread.detach();
      return;
    }
    // Moved out so the join happens without the lock, which the thread needs in order to finish
    // its pass. The engine's own member is left empty, free for a later thread.
    thread = std::move(engine.thread);
  }
  thread.join();
}

// Waits until a pass in progress has ended (none when called from that pass's callbacks).
void WaitForPass(Engine& engine, std::unique_lock<std::mutex>& lock) {
  // The caller is inside the pass, which cannot end until the caller returns.
  if (tls_pass_engine == &engine) return;
  const uint64_t seen = engine.passes;
  // The wait releases the lock, so callers must not rely on iterators or values read before it. If
  // 7 passes were counted on entry, the wait ends once the count is 8, even when the next pass has
  // already set in_pass.
  engine.pass_done.wait(lock, [&] { return !engine.in_pass || engine.passes != seen; });
}

// Only an absent or empty effect list is accepted; a list with entries is refused because no
// effects are run here.
int32_t ValidEffects(uint8_t* base, uint32_t effects) {
  return effects == 0 || mem::Load32(base, effects + rec::kEffectsCount) == 0 ? kResultOk
                                                                              : kResultInvalidArg;
}

}  // namespace

// Makes the engine with no output and no thread; both arrive with the mastering voice.
int32_t XAudio2Create(uint32_t engine_out, uint32_t /*flags*/, uint32_t /*processor*/) {
  uint8_t* base = GuestBase();
  if (engine_out == 0 || base == nullptr) return kResultInvalidArg;
  const uint32_t block = AllocateZeroed(kEngineBlockSize);
  if (block == 0) {
    VDK_LOG_ERROR(AudioLog(), "No guest memory for an audio engine");
    return kResultOutOfMemory;
  }
  // The first word of a guest object points to its method table.
  mem::Store32(base, block, block + kEngineTable);
  WriteTable(base, block + kEngineTable, 0, slot::kEngineSlots);
  WriteTable(base, block + kMasterTable, kVoiceMethodsFirst, slot::kVoiceSlots);
  // Starts at the same method as the mastering table, so the calls common to all voices share
  // their slots, and then continues with those of source voices.
  WriteTable(base, block + kSourceTable, kVoiceMethodsFirst, slot::kSourceVoiceSlots);
  auto engine = std::make_shared<Engine>();
  engine->block = block;
  {
    std::lock_guard lock(G().mu);
    // Registered before the address reaches the guest, so its very first call finds the engine.
    G().engines[block] = engine;
  }
  mem::Store32(base, engine_out, block);
  return kResultOk;
}

// Gives back the references left, or 0 for an address that is no engine. Only the call that brings
// the count to zero goes on to tear down.
int32_t EngineRelease(uint32_t address) {
  std::shared_ptr<Engine> engine = FindEngine(address);
  if (engine == nullptr) return 0;
  {
    std::lock_guard lock(engine->mu);
    if (--engine->refs > 0) return static_cast<int32_t>(engine->refs);
  }
  // Done without the engine's lock, which StopThread takes itself and a running pass needs to
  // finish.
  StopThread(*engine);
  {
    std::lock_guard lock(G().mu);
    // Leaves the map before the block is freed: the heap may hand the same address to a new
    // engine, whose entry must not be erased here.
    G().engines.erase(address);
  }
  std::lock_guard lock(engine->mu);
  for (auto& [object, voice] : engine->voices)
    FreeBlock(object);
  engine->voices.clear();
  // When the release comes from the engine's own callback, the pass resumes afterwards; the empty
  // list and missing output leave it nothing to mix or submit.
  engine->order.clear();
  engine->master = 0;
  engine->output.reset();
  FreeBlock(address);
  return 0;
}

int32_t EngineGetDeviceDetails(uint32_t address, uint32_t index, uint32_t details) {
  uint8_t* base = GuestBase();
  if (FindEngine(address) == nullptr || base == nullptr) return kResultInvalidCall;
  if (index != 0 || details == 0) return kResultInvalidArg;
  // Clearing the record first also supplies the terminators of the texts and zeros in the fields
  // not set below.
  for (uint32_t i = 0; i < rec::kDetailsSize; ++i)
    mem::Store8(base, details + i, 0);
  // Widens each character to a 16-bit unit; fit for plain ASCII texts only.
  auto put_text = [&](uint32_t at, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
      mem::Store16(base, at + 2 * static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
  };
  put_text(details + rec::kDetailsId, "default");
  put_text(details + rec::kDetailsName, "Host audio output");
  mem::Store32(base, details + rec::kDetailsRole, kDeviceRole);
  const uint32_t f = details + rec::kDetailsFormat;
  mem::Store16(base, f + rec::kFormatTag, 0xFFFE);
  mem::Store16(base, f + rec::kFormatChannels, kDeviceChannels);
  mem::Store32(base, f + rec::kFormatRate, kOutputRate);
  // Two bytes per 16-bit sample, times the channels, times the frames per second.
  mem::Store32(base, f + rec::kFormatAvgBytes, kOutputRate * kDeviceChannels * 2);
  mem::Store16(base, f + rec::kFormatBlockAlign, kDeviceChannels * 2);
  mem::Store16(base, f + rec::kFormatBits, 16);
  mem::Store16(base, f + rec::kFormatExtraSize, 22);
  mem::Store16(base, details + rec::kDetailsValidBits, 16);
  mem::Store32(base, details + rec::kDetailsChannelMask, kDeviceChannelMask);
  // The PCM sub-format identifier 00000001-0000-0010-8000-00AA00389B71.
  constexpr uint8_t kPcmSubFormat[16] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  for (uint32_t i = 0; i < 16; ++i)
    mem::Store8(base, details + rec::kDetailsSubFormat + i, kPcmSubFormat[i]);
  return kResultOk;
}

int32_t EngineCreateMasteringVoice(uint32_t address, uint32_t voice_out, uint32_t channels,
                                   uint32_t rate, uint32_t /*flags*/, uint32_t device,
                                   uint32_t effects) {
  uint8_t* base = GuestBase();
  std::shared_ptr<Engine> engine = FindEngine(address);
  if (engine == nullptr || base == nullptr) return kResultInvalidCall;
  // The mix is not resampled for the output, so the rate must be the output rate or 0 for the
  // default. The only device is index 0.
  if (voice_out == 0 || device != 0 || channels > kMaxChannels ||
      (rate != 0 && rate != kOutputRate) || ValidEffects(base, effects) != kResultOk)
    return kResultInvalidArg;
  const uint32_t master_channels = channels == 0 ? kDeviceChannels : channels;
  std::unique_lock lock(engine->mu);
  // One mastering voice per engine at a time; another may follow once it is destroyed.
  if (engine->master != 0) return kResultInvalidCall;
  // Source voices left from an earlier mastering voice mix into frames of its channel count.
  for (const auto& [source, voice] : engine->voices) {
    if (voice->source != nullptr && voice->source->out_channels() != master_channels)
      return kResultInvalidCall;
  }
  const uint32_t object = AllocateZeroed(rec::kVoiceObjectSize);
  if (object == 0) return kResultOutOfMemory;
  mem::Store32(base, object + rec::kVoiceTable, address + kMasterTable);
  mem::Store32(base, object + rec::kVoiceEngine, address);
  auto voice = std::make_unique<Voice>();
  voice->object = object;
  voice->master = true;
  engine->voices[object] = std::move(voice);
  engine->master = object;
  engine->master_channels = master_channels;
  engine->master_volume = 1.0f;
  OutputFactory factory;
  bool threads = true;
  {
    // Copied out so the factory itself runs without the global lock.
    std::lock_guard global(G().mu);
    factory = G().outputs;
    threads = G().threads;
  }
  engine->output = factory ? factory() : sdl::SDLAudioSystem::Create(nullptr);
  if (engine->output == nullptr) {
    VDK_LOG_WARN(AudioLog(), "No host audio output: the mix plays silently");
    engine->output = std::make_unique<SilentOutput>();
  }
  if (threads && !engine->thread.joinable()) {
    // A fresh flag, because a detached earlier thread may still be reading its own, which must
    // remain set.
    engine->stop = std::make_shared<std::atomic<bool>>(false);
    {
      std::lock_guard global(G().mu);
      // Counted before the thread exists, so StopProcessing cannot see zero between its launch and
      // its first step.
      ++G().running;
    }
    // The lambda owns a reference to the engine. The new thread's first wait needs the lock still
    // held here, so it sees the engine fully set up.
    engine->thread = std::thread([engine, stop = engine->stop] { ProcessingThread(engine, stop); });
  }
  lock.unlock();
  mem::Store32(base, voice_out, object);
  return kResultOk;
}

int32_t EngineCreateSourceVoice(uint32_t address, uint32_t voice_out, uint32_t format,
                                uint32_t /*flags*/, float max_ratio, uint32_t callback,
                                uint32_t sends, uint32_t effects) {
  uint8_t* base = GuestBase();
  std::shared_ptr<Engine> engine = FindEngine(address);
  if (engine == nullptr || base == nullptr) return kResultInvalidCall;
  // Infinite and NaN ratios fail the finite test, so the range comparisons that follow see real
  // numbers only.
  if (voice_out == 0 || format == 0 || !std::isfinite(max_ratio) || max_ratio <= 0.0f ||
      max_ratio > kMaxFrequencyRatio || ValidEffects(base, effects) != kResultOk)
    return kResultInvalidArg;
  const uint16_t tag = mem::Load16(base, format + rec::kFormatTag);
  VoiceFormat vf;
  vf.channels = mem::Load16(base, format + rec::kFormatChannels);
  vf.rate = mem::Load32(base, format + rec::kFormatRate);
  vf.block_align = mem::Load16(base, format + rec::kFormatBlockAlign);
  if (vf.channels == 0 || vf.channels > kMaxChannels || vf.rate < 1000 || vf.rate > 200000)
    return kResultInvalidArg;
  std::unique_ptr<FrameDecoder> decoder;
  if (tag == kFormatPcm) {
    // PCM has to be 16-bit and tightly packed: a stereo frame is 4 bytes.
    if (mem::Load16(base, format + rec::kFormatBits) != 16 || vf.block_align != 2 * vf.channels)
      return kResultInvalidArg;
  } else {
    DecoderFactory factory;
    {
      std::lock_guard global(G().mu);
      factory = G().decoders;
    }
    // Every other format depends on the decoder factory; a null decoder means the format is not
    // supported.
    if (factory) decoder = factory(format, tag, vf.channels);
    if (decoder == nullptr) {
      VDK_LOG_WARN(AudioLog(), "A source voice of format 0x{:X} is refused: not played here", tag);
      return kResultInvalidArg;
    }
  }
  std::unique_lock lock(engine->mu);
  // A source voice mixes into frames of the mastering voice's width, so that width has to be known
  // first.
  if (engine->master == 0) return kResultInvalidCall;
  bool routed = true;
  if (sends != 0) {
    const uint32_t count = mem::Load32(base, sends + rec::kSendsCount);
    const uint32_t list = mem::Load32(base, sends + rec::kSendsList);
    // No send list means the default route to the mastering voice, while a list with zero entries
    // silences the voice.
    routed = count > 0;
    for (uint32_t i = 0; i < count; ++i) {
      // More than one entry fails on the first turn, so a huge count neither loops long nor reads
      // past the first send.
      if (count > 1 || list == 0 ||
          mem::Load32(base, list + rec::kSendSize * i + rec::kSendVoice) != engine->master)
        return kResultInvalidArg;  // only the mastering voice is an output here
    }
  }
  const uint32_t object = AllocateZeroed(rec::kVoiceObjectSize);
  if (object == 0) return kResultOutOfMemory;
  mem::Store32(base, object + rec::kVoiceTable, address + kSourceTable);
  mem::Store32(base, object + rec::kVoiceEngine, address);
  auto voice = std::make_unique<Voice>();
  voice->object = object;
  voice->callback = callback;
  voice->routed = routed;
  // The output width is fixed for the voice's life, which is why a later mastering voice must have
  // the same channel count.
  voice->source =
      std::make_unique<SourceVoice>(vf, max_ratio, engine->master_channels, std::move(decoder));
  // The pointer is taken before ownership moves to the map; the Voice itself stays where it is.
  engine->order.push_back(voice.get());
  engine->voices[object] = std::move(voice);
  lock.unlock();
  mem::Store32(base, voice_out, object);
  return kResultOk;
}

int32_t VoiceSetVolume(uint32_t object, float volume, uint32_t /*operation_set*/) {
  std::shared_ptr<Engine> engine = EngineOfVoice(object);
  if (engine == nullptr) return kResultInvalidCall;
  std::lock_guard lock(engine->mu);
  Voice* v = FindVoice(*engine, object);
  if (v == nullptr) return kResultInvalidCall;
  if (v->master) {
    // The limit is on the magnitude, so a negative volume, which inverts the signal, is accepted.
    if (!std::isfinite(volume) || std::fabs(volume) > kMaxLevel) return kResultInvalidArg;
    engine->master_volume = volume;
    return kResultOk;
  }
  return v->source->SetVolume(volume);
}

int32_t VoiceSetOutputMatrix(uint32_t object, uint32_t destination, uint32_t src, uint32_t dst,
                             uint32_t levels, uint32_t /*operation_set*/) {
  uint8_t* base = GuestBase();
  std::shared_ptr<Engine> engine = EngineOfVoice(object);
  if (engine == nullptr || base == nullptr) return kResultInvalidCall;
  // Each count is bounded before they are multiplied, so src x dst cannot overflow or run past the
  // local matrix.
  if (levels == 0 || src == 0 || dst == 0 || src > kMaxChannels || dst > kMaxChannels)
    return kResultInvalidArg;
  float matrix[kMaxChannels * kMaxChannels];
  for (uint32_t i = 0; i < src * dst; ++i)
    matrix[i] = LoadFloat(base, levels + 4 * i);
  std::lock_guard lock(engine->mu);
  Voice* v = FindVoice(*engine, object);
  if (v == nullptr || v->master) return kResultInvalidCall;
  // Destination 0 stands for the mastering voice, the only one there is.
  if (destination != 0 && destination != engine->master) return kResultInvalidArg;
  if (!v->routed) return kResultInvalidArg;
  return v->source->SetOutputMatrix(src, dst, matrix);
}

void VoiceDestroy(uint32_t object) {
  std::shared_ptr<Engine> engine = EngineOfVoice(object);
  if (engine == nullptr) return;
  std::unique_lock lock(engine->mu);
  auto it = engine->voices.find(object);
  if (it == engine->voices.end()) return;
  if (it->second->master) {
    // Cleared first, so no new pass can begin while the lock is released for the join.
    engine->master = 0;
    lock.unlock();
    StopThread(*engine);
    lock.lock();
    // StopThread may have found no thread to join while a pass still runs, on a detached thread or
    // through RunPass. The output must not go away until that pass is over.
    WaitForPass(*engine, lock);
    engine->output.reset();
  } else {
    // Off the list first, so no later mix picks the voice up; the wait then lets a pass in
    // progress deliver its last callbacks before the voice is gone.
    std::erase(engine->order, it->second.get());
    WaitForPass(*engine, lock);
  }
  // Erased by key, since the lock may have been released after the iterator was found.
  engine->voices.erase(object);
  FreeBlock(object);
}

namespace {
// Runs f on the source voice with the engine's lock held, so f must be brief and must not call the
// guest or take that lock again. Mastering voices and unknown objects give an invalid-call result
// without running f.
template <typename F>
int32_t WithSource(uint32_t object, F&& f) {
  std::shared_ptr<Engine> engine = EngineOfVoice(object);
  if (engine == nullptr) return kResultInvalidCall;
  std::lock_guard lock(engine->mu);
  Voice* v = FindVoice(*engine, object);
  if (v == nullptr || v->master) return kResultInvalidCall;
  return f(*v->source);
}
}  // namespace

int32_t SourceVoiceStart(uint32_t object, uint32_t /*flags*/, uint32_t /*operation_set*/) {
  return WithSource(object, [](SourceVoice& v) {
    v.Start();
    return kResultOk;
  });
}

int32_t SourceVoiceStop(uint32_t object, uint32_t /*flags*/, uint32_t /*operation_set*/) {
  return WithSource(object, [](SourceVoice& v) {
    v.Stop();
    return kResultOk;
  });
}

int32_t SourceVoiceSubmitSourceBuffer(uint32_t object, uint32_t buffer, uint32_t /*wma*/) {
  uint8_t* base = GuestBase();
  if (buffer == 0 || base == nullptr) return kResultInvalidArg;
  SourceBuffer b;
  b.flags = mem::Load32(base, buffer + rec::kBufferFlags);
  b.audio_bytes = mem::Load32(base, buffer + rec::kBufferAudioBytes);
  b.data = mem::Load32(base, buffer + rec::kBufferData);
  b.play_begin = mem::Load32(base, buffer + rec::kBufferPlayBegin);
  b.play_length = mem::Load32(base, buffer + rec::kBufferPlayLength);
  b.loop_begin = mem::Load32(base, buffer + rec::kBufferLoopBegin);
  b.loop_length = mem::Load32(base, buffer + rec::kBufferLoopLength);
  b.loop_count = mem::Load32(base, buffer + rec::kBufferLoopCount);
  b.context = mem::Load32(base, buffer + rec::kBufferContext);
  // The mix reads sample data at base + address on the processing thread, with the engine's lock
  // held, so data must end below the physical view (which lies a page higher on the host; no heap
  // hands out memory there) and be committed now: a fault there would take the mix down.
  if (uint64_t{b.data} + b.audio_bytes <= mem::kPhysicalViewStart &&
      !memory::IsGuestRangeCommitted(base, b.data, b.audio_bytes)) {
    VDK_LOG_WARN(AudioLog(), "A source buffer at 0x{:08X} ({} bytes) lies in uncommitted memory",
                 b.data, b.audio_bytes);
    return kResultInvalidArg;
  }
  return WithSource(object, [&](SourceVoice& v) { return v.Submit(b, mem::kPhysicalViewStart); });
}

void SourceVoiceGetState(uint32_t object, uint32_t state, uint32_t /*flags*/) {
  uint8_t* base = GuestBase();
  if (state == 0 || base == nullptr) return;
  VoiceState s;
  // The state is copied under the lock and written to the guest after it. On failure the guest's
  // record is left untouched.
  if (WithSource(object, [&](SourceVoice& v) {
        s = v.state();
        return kResultOk;
      }) != kResultOk)
    return;
  mem::Store32(base, state + rec::kStateContext, s.context);
  mem::Store32(base, state + rec::kStateBuffersQueued, s.buffers_queued);
  mem::Store64(base, state + rec::kStateSamplesPlayed, s.samples_played);
}

int32_t SourceVoiceSetFrequencyRatio(uint32_t object, float ratio, uint32_t /*operation_set*/) {
  return WithSource(object, [&](SourceVoice& v) { return v.SetFrequencyRatio(ratio); });
}

void SetDecoderFactory(DecoderFactory factory) {
  std::lock_guard lock(G().mu);
  // An empty factory restores the built-in decoder. Voices created earlier keep the decoder they
  // have.
  G().decoders = factory ? std::move(factory) : DecoderFactory(&CreateXma2FrameDecoder);
}

void SetOutputFactory(OutputFactory factory) {
  std::lock_guard lock(G().mu);
  // Used by the next mastering voice created; an empty factory brings back the SDL output.
  G().outputs = std::move(factory);
}

void SetProcessingThreads(bool enabled) {
  std::lock_guard lock(G().mu);
  // Read when a mastering voice is created, so threads already running go on.
  G().threads = enabled;
}

// Runs one pass on the calling thread, which must be a guest thread because callbacks run on it.
// False when it is not, or when the engine or its mastering voice does not exist.
bool RunPass(uint32_t address) {
  std::shared_ptr<Engine> engine = FindEngine(address);
  return engine != nullptr && guest::HasCurrentThread() && Pass(*engine);
}

void StopProcessing() {
  std::vector<std::shared_ptr<Engine>> engines;
  {
    // Works from a copy of the list: a thread being joined may be in a callback that needs the
    // global lock, and holding it here would block both.
    std::lock_guard lock(G().mu);
    for (const auto& [address, engine] : G().engines)
      engines.push_back(engine);
  }
  for (const auto& engine : engines)
    StopThread(*engine);
  // Threads detached by their own callbacks (a Release, a mastering voice destroyed) finish the
  // pass they are in.
  std::unique_lock lock(G().mu);
  // Joined threads have already left the count, so this waits for the detached ones. Not for use
  // from an engine callback, whose own thread is counted too.
  G().ended.wait(lock, [] { return G().running == 0; });
}

size_t EngineCount() {
  std::lock_guard lock(G().mu);
  return G().engines.size();
}

}  // namespace vdk::audio::xaudio2
