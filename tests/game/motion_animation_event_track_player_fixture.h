// An event track as the frame player meets it: the track state at its addresses, a list of
// registered object nodes (each with an animation state, channel nodes and local transforms), a
// record stream assembled in guest memory, and doubles for the readers, the object update and the
// engine services the player calls, each recording what it was given.
//
// The reader doubles consume records as the track's readers do: a node record is its header, its
// node index (a byte, or 16 bits with header bit 13) and, when header bit 0 is set, a 16-bit frame
// duration that advances the position counter by 1 and the track time by the duration; typed
// records of types 8, 9 and 26 are queued in the deferred table (counted while the count is at
// most 18); type 11 is an event of 14 payload bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/particles/particles_api.h"
#include "engine/game/game_api.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/event_track/event_track_player_api.h"
#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/event_track_records.h"
#include "motion/animation/event_track/event_track_stream_api.h"
#include "motion/animation/event_track/half_transform_api.h"
#include "sound/api/sound_api.h"
#include "support/guest_test.h"

namespace tavo::test {

// The track state's words.
inline constexpr uint32_t kFreeRun = 0x828762FC;
inline constexpr uint32_t kStreamStart = 0x82876300;
inline constexpr uint32_t kCursor = 0x82876304;
inline constexpr uint32_t kEndPosition = 0x82876308;
inline constexpr uint32_t kPosition = 0x8287630C;
inline constexpr uint32_t kTrackTime = 0x82876310;
inline constexpr uint32_t kNodeListHead = 0x82876314;
inline constexpr uint32_t kDeferredCount = 0x8287631C;
inline constexpr uint32_t kPlaybackState = 0x82876320;  // u16
inline constexpr uint32_t kCountdown = 0x82876324;
inline constexpr uint32_t kSkippable = 0x82876338;
inline constexpr uint32_t kPendingLevel = 0x82BF7300;
inline constexpr uint32_t kDeferredTable = 0x82BF7320;
inline constexpr uint32_t kStartClock = 0x82BF737C;
inline constexpr uint32_t kEngineFrame = 0x82C06284;
inline constexpr uint32_t kEngineClockWord = 0x82C0628C;
inline constexpr uint32_t kOneConstant = 0x82005388;

// The test's records.
inline constexpr uint32_t kStream = 0x82200000;
inline constexpr uint32_t kStreamBytes = 2048000;  // the loaded stream (a whole work buffer)
inline constexpr uint32_t kList = 0x82980000;        // the 12-byte list head
inline constexpr uint32_t kEntries = 0x82980100;     // 72-byte entries
inline constexpr uint32_t kObjectNodes = 0x82A00000;  // 128-byte scene nodes, 0x400 apart
inline constexpr uint32_t kObjectStride = 0x400;
// Inside each object's area: +0 the object node, +0x80 the game object, +0xA0 its info record (+20 the frame word, +41 the flags),
// +0x120 the animation state, +0x200 the channel nodes (two), +0x320 a child node of the object
// node; channel c's scene node and its local transform are at kChannelArea + 0x200 * c + ...
inline constexpr uint32_t kChannelArea = 0x82B00000;
inline constexpr uint32_t kChannels = 2;

inline constexpr uint16_t kLastOfFrame = 0x0001;
inline constexpr uint16_t kWideIndex = 0x2000;

// The player's calls, in order, as text ("update 82981000", "effects", ...).
class EventTrackFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOneConstant, 1.0f);
    PlantU32(kStreamStart, kStream);
    PlantU32(motion::animation::kEventTrackStreamEnd.address(), kStream + kStreamBytes);
    PlantU32(kEndPosition, 1000);
    PlantU16(kPlaybackState, 2);
    PlantU32(kNodeListHead, kList);
    RegisterReaders();
    RegisterServices();
  }

  // ---- The node list and the objects

  // Registers count object nodes (node i at ObjectNode(i)); each object has kChannels channel
  // nodes whose local transforms are identities.
  void AddObjects(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t entry = kEntries + 72 * i;
      PlantU32(entry + 0, i + 1 < count ? entry + 72 : 0);
      PlantU32(entry + 4, ObjectNode(i));
      const uint32_t node = ObjectNode(i);
      PlantU32(node + 0, 2);
      PlantU32(node + 4, node + 0x80);
      PlantU32(node + 8, node + 0x320);  // one child
      PlantU32(node + 0x320 + 20, 0);
      PlantU32(node + 0x80 + 0, node + 0x120);
      PlantU32(node + 0x80 + 4, node + 0xA0);
      PlantU32(node + 0x120 + 148, node + 0x200);
      PlantU32(node + 0x120 + 152, kChannels);
      for (uint32_t c = 0; c < kChannels; ++c) {
        PlantU32(node + 0x200 + 140 * c, ChannelNode(i, c));
        PlantU32(ChannelNode(i, c) + 32, ChannelTransform(i, c));
        PlantU32(ChannelTransform(i, c), 1);
      }
    }
    PlantU32(kList + 0, count == 0 ? 0 : kEntries);
    PlantU32(kList + 4, count == 0 ? 0 : kEntries + 72 * (count - 1));
    PlantU32(kList + 8, count);
  }
  static uint32_t ObjectNode(uint32_t i) { return kObjectNodes + kObjectStride * i; }
  static uint32_t ChildNode(uint32_t i) { return ObjectNode(i) + 0x320; }
  static uint32_t ChannelNode(uint32_t i, uint32_t c) { return kChannelArea + 0x400 * i + 0x200 * c; }
  static uint32_t ChannelTransform(uint32_t i, uint32_t c) { return ChannelNode(i, c) + 0x80; }

  // ---- The stream

  void Byte(uint8_t b) { stream_.push_back(b); }
  void U16(uint16_t v) {
    Byte(static_cast<uint8_t>(v >> 8));
    Byte(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  // A node record: flags beside the index size and the last-of-frame bit.
  void NodeRecord(uint32_t index, uint16_t flags = 0) {
    const bool wide = index > 0xFF;
    U16(static_cast<uint16_t>(flags | (wide ? kWideIndex : 0)));
    if (wide) {
      U16(static_cast<uint16_t>(index));
    } else {
      Byte(static_cast<uint8_t>(index));
    }
  }
  // The record that ends a frame of the given duration.
  void EndOfFrame(uint32_t index, uint16_t duration, uint16_t flags = 0) {
    NodeRecord(index, static_cast<uint16_t>(flags | kLastOfFrame));
    U16(duration);
  }
  void Translation(uint16_t node, uint8_t channel, float x, float y, float z) {
    U16(0x8008);
    U16(node);
    Byte(channel);
    for (const float f : {x, y, z}) U32(std::bit_cast<uint32_t>(f));
  }
  void HalfTranslation(uint16_t node, uint8_t channel, uint16_t hx, uint16_t hy, uint16_t hz) {
    U16(0x801A);
    U16(node);
    Byte(channel);
    U16(2);  // compact kind 2: a translation of three halves
    U16(hx);
    U16(hy);
    U16(hz);
  }
  void Event11() {
    U16(0x800B);
    for (int i = 0; i < 14; ++i) Byte(static_cast<uint8_t>(i));
  }
  uint32_t StreamOffset() const { return static_cast<uint32_t>(stream_.size()); }
  void PlantStream() { PlantBytes(kStream, stream_); }

  // Plants the stream and starts the track at once (countdown 0, playback begun at clock now).
  void Begin(uint32_t now = 1000) {
    PlantStream();
    PlantU32(kEngineClockWord, now);
    PlantU32(kCursor, kStream);
    PlantU32(kPosition, 0);
    PlantU32(kTrackTime, 0);
    PlantU32(kStartClock, now);
  }
  uint32_t Frame() { return motion::animation::kRunEventTrackFrame(); }

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls_) n += c == call ? 1 : 0;
    return n;
  }
  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
  }

  std::vector<uint8_t> stream_;
  std::vector<std::string> calls_;
  std::vector<uint32_t> waits_;
  std::vector<uint32_t> expanded_;  // the half transforms' translation halves, x y z per call

 private:
  uint32_t Cursor() const { return ReadU32(kCursor); }
  // Consumes the node record at the cursor (what the object's animation or a node reader does).
  void ConsumeNodeRecord() {
    const uint32_t at = Cursor();
    const uint16_t header = ReadU16(at);
    uint32_t next = at + 2 + ((header & kWideIndex) != 0 ? 2 : 1);
    if ((header & kLastOfFrame) != 0) {
      PlantU32(kPosition, ReadU32(kPosition) + 1);
      PlantU32(kTrackTime, ReadU32(kTrackTime) + ReadU16(next));
      next += 2;
    }
    PlantU32(kCursor, next);
  }
  void Queue(uint32_t record) {
    const uint32_t count = ReadU32(kDeferredCount);
    PlantU32(kDeferredTable + 4 * count, record);
    if (count <= 18) PlantU32(kDeferredCount, count + 1);
  }
  void RegisterReaders() {
    namespace a = motion::animation;
    RegisterDouble(a::kBeginEventTrackPlayback, [this] {
      calls_.push_back("begin");
      PlantU32(kCursor, ReadU32(kStreamStart));
      PlantU32(kPosition, 0);
      PlantU32(kTrackTime, 0);
      PlantU32(kStartClock, ReadU32(kEngineClockWord));
    });
    RegisterDouble(a::kStopEventTrack, [this] {
      calls_.push_back("stop");
      PlantU16(kPlaybackState, 0);
    });
    RegisterDouble(a::kReadTypedTrackRecord, [this] {
      if (ReadU16(kPlaybackState) != 2) return;
      const uint32_t at = Cursor();
      const uint32_t type = ReadU16(at) & 0x7FFFu;
      calls_.push_back("typed " + std::to_string(type));
      if (type == 8 || type == 9 || type == 26) Queue(at);
      uint32_t size = 2;
      if (type == 8) size = 17;
      if (type == 9) size = 5;
      if (type == 26) size = 5 + (ReadU16(at + 5) == 2 ? 8 : 2);
      if (type == 11) size = 16;
      PlantU32(kCursor, at + size);
    });
    RegisterDouble(a::kReadNodeFlagRecord, [this](uint32_t node) {
      calls_.push_back("flags " + Hex(node));
      ConsumeNodeRecord();
    });
    RegisterDouble(a::kReadNodePlacementRecord, [this](uint32_t node) {
      calls_.push_back("placement " + Hex(node));
      ConsumeNodeRecord();
    });
    RegisterDouble(engine::game::kUpdateObject, [this](uint32_t node) {
      calls_.push_back("update " + Hex(node));
      ConsumeNodeRecord();
    });
    RegisterDouble(a::kReadCompactHalfTransform, [this](vdk::GuestPtr<motion::animation::HalfTransform> out) {
      const uint32_t half = out.address();
      // Kind 2 only: the kind and three halves into the translation row (halves 12, 13, 14).
      const uint32_t at = Cursor();
      for (uint32_t k = 0; k < 42; k += 2) PlantU16(half + k, 0);
      PlantU16(half, ReadU16(at));
      for (uint32_t k = 0; k < 3; ++k) PlantU16(half + 2 + 2 * (12 + k), ReadU16(at + 2 + 2 * k));
      PlantU32(kCursor, at + 8);
    });
    RegisterDouble(a::kExpandHalfTransform, [this](vdk::GuestPtr<engine::transform::Transform> out,
                                                   vdk::GuestPtr<motion::animation::HalfTransform> in) {
      const uint32_t transform = out.address();
      const uint32_t half = in.address();
      calls_.push_back("expand " + Hex(transform));
      PlantU32(transform, ReadU16(half));
      for (uint32_t k = 0; k < 3; ++k) expanded_.push_back(ReadU16(half + 2 + 2 * (12 + k)));
    });
  }
  void RegisterServices() {
    RegisterDouble(engine::game::kWaitMilliseconds, [this](uint32_t ms) {
      waits_.push_back(ms);
      return 0u;
    });
    RegisterDouble(engine::game::kGoToNextLevel, [this](uint32_t name, uint32_t mode) {
      calls_.push_back("level " + ReadString(name) + " " + std::to_string(mode));
    });
    RegisterDouble(effects::particles::kAdvanceEffectsFrame, [this] { calls_.push_back("effects"); });
    RegisterDouble(sound::api::kUpdateSoundEngine, [this] { calls_.push_back("sound"); });
    namespace sc = engine::scene;
    RegisterDouble(sc::kMarkNodeForList,
                   [this](sc::NodePtr n) { calls_.push_back("mark " + Hex(n.address())); });
    RegisterDouble(sc::kInvalidateNodeStamp,
                   [this](sc::NodePtr n) { calls_.push_back("stamp " + Hex(n.address())); });
    RegisterDouble(sc::kInvalidateSubtreeStamps,
                   [this](sc::NodePtr n) { calls_.push_back("subtree " + Hex(n.address())); });
    RegisterDouble(sc::kUpdateSubtreeTransforms,
                   [this](sc::NodePtr n) { calls_.push_back("refresh " + Hex(n.address())); });
  }
};

}  // namespace tavo::test
