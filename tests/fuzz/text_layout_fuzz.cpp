// The text layout on any text: the layout of a text object's glyph channels (with and without
// line records), the glyph layout all at once and as a reveal, the width measure and the two
// number lists. Each ends, writes only its text object's blocks and the glyph metrics, and
// leaves the globals around the metrics alone, with the guest heap in checking mode
// (fuzz_heap_checks.h): the text, the pose's elements, the channel table, the channel nodes and
// transforms and the line records are blocks of their exact sizes.
#include <cstdint>
#include <set>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_text_api.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace objects = tavo::engine::objects;

constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kCursor = kScratch;
constexpr uint32_t kCells = kScratch + 0x40;  // reveal index, first-glyph byte, event target
constexpr uint32_t kFont = kScratch + 0x80;
constexpr uint32_t kRandomEntries = kScratch + 0x100;
constexpr uint32_t kCreatedNodes = kScratch + 0x1000;  // 16 nodes for the glyph layout
constexpr uint32_t kMostCreated = 16;
constexpr uint32_t kFontGlyphs = 64;
constexpr uint32_t kMostChannels = 24;
// The globals beside the glyph metrics: before the scale list and after the width table.
struct Guard {
  uint32_t first, end;
};
constexpr Guard kGuards[] = {{0x82BCE6A0, 0x82BCE6E0}, {0x82BCEBC0, 0x82BCEC00}};
constexpr uint8_t kGuardByte = 0xA5;

uint32_t g_pose = 0;
uint32_t g_pose_channels = 0;
uint32_t g_created = 0;

uint8_t* Base() {
  return vdk::guest::Base();
}
void Store32(uint32_t a, uint32_t v) {
  vdk::mem::Store32(Base(), a, v);
}
void StoreFloat(uint32_t a, float v) {
  vdk::guest::At<vdk::be_f32>(a) = v;
}
uint32_t Load32(uint32_t a) {
  return vdk::mem::Load32(Base(), a);
}

using tavo::fuzz::EngineBlocks;

// The animation layer's pose services, as far as the layout uses them.
uint16_t PoseChannelCount(uint32_t pose) {
  if (pose == kFont) return kFontGlyphs;
  if (pose == g_pose && pose != 0) return static_cast<uint16_t>(g_pose_channels);
  return 0;
}
void CopyPoseChannel(uint32_t destination, uint32_t source, uint32_t channel, uint32_t from) {
  FuzzCheck(destination == g_pose && channel < g_pose_channels, "a copy into a pose channel");
  FuzzCheck(source == kFont && from < kFontGlyphs, "a copy from a font glyph");
  const uint32_t elements = Load32(g_pose + 4);
  for (uint32_t k = 0; k < 5; ++k)
    Store32(elements + 20 * channel + 4 * k, 0x01010101u * (from & 0x3F));
}
uint32_t CreateGlyphNode() {
  if (g_created >= kMostCreated) return 0;
  const uint32_t node = kCreatedNodes + 256 * g_created++;
  for (uint32_t k = 0; k < 256; k += 4) Store32(node + k, 0);
  Store32(node + 0x20, node + 128);  // its local transform
  return node;
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  const uint8_t* rest() const { return data_ + at_; }
  size_t rest_size() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class TextWorld {
 public:
  TextWorld() {
    uint8_t* const base = guest_.base();
    tavo::fuzz::BindEngineAllocator(base);
    vdk::runtime::WriteFunctionTable(base, 0x8213BAB0, vdk::guest::HostFunction<&PoseChannelCount>());
    vdk::runtime::WriteFunctionTable(base, 0x8213BA48, vdk::guest::HostFunction<&CopyPoseChannel>());
    vdk::runtime::WriteFunctionTable(base, 0x82119238, vdk::guest::HostFunction<&CreateGlyphNode>());
    FuzzCheck(guest_.memory().Commit(kScratch, 0x10000), "the scratch region");
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005390, 0.0f},  {0x82005388, 1.0f}, {0x82005DA0, 0.25f},
                     {0x82005DA8, 640.0f}, {0x820056A8, 0.5f}, {0x82009450, 0.001f}};
    for (const auto& c : constants) StoreFloat(c.address, c.value);
    vdk::guest::WriteString(0x8200944C, ":,", 3);
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a) vdk::mem::Store8(base, a, kGuardByte);
    }
    // A small random table (the placement stream draws from it).
    Store32(0x82C6C080, 16);
    for (uint32_t i = 0; i < 16; ++i) Store32(kRandomEntries + 4 * i, i * 7 % 16);
    Store32(0x82C6C080 + 208, 16);
    StoreFloat(0x82C6C080 + 212, 1.0f / 16.0f);
    Store32(0x82C6C080 + 216, kRandomEntries);
    Store32(0x8283732C, 3);
    Store32(kFont + 12, kFontGlyphs << 16);
  }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t mode = in.Byte();
    const uint8_t width = in.Byte();
    const uint8_t reveal = in.Byte();
    const uint8_t shape = in.Byte();
    g_pose_channels = shape % (kMostChannels + 1);
    const uint32_t entry_count = (shape >> 3) % (kMostChannels + 1);
    g_created = 0;
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    std::vector<uint32_t> blocks;
    auto block = [&](uint32_t bytes) {
      const uint32_t b = heap.AllocateZeroed(1, bytes == 0 ? 1 : bytes);
      FuzzCheck(b != 0, "a block of the checking heap");
      blocks.push_back(b);
      return b;
    };
    // The text: the rest of the input and its terminator, exactly.
    const uint32_t text = block(static_cast<uint32_t>(in.rest_size()) + 1);
    for (size_t i = 0; i < in.rest_size(); ++i)
      vdk::mem::Store8(Base(), text + static_cast<uint32_t>(i), in.rest()[i]);
    // The text object.
    const uint32_t node = block(128);
    const uint32_t object = block(44);
    const uint32_t animation = block(0x100);
    const uint32_t set = block(0x30);
    g_pose = block(16);
    Store32(node, 2);
    Store32(node + 4, object);
    Store32(object, animation);
    Store32(animation + 0x10, g_pose);
    Store32(animation + 0x14, set);
    Store32(set + 0x2C, kFont);
    Store32(g_pose + 4, block(20 * g_pose_channels));
    Store32(g_pose + 12, g_pose_channels << 16);
    if (entry_count != 0) {
      const uint32_t table = block(140 * entry_count);
      Store32(animation + 0x94, table);
      Store32(animation + 0x98, entry_count);
      for (uint32_t c = 0; c < entry_count; ++c) {
        if ((mode >> 4 & 1) != 0 && c % 3 == 1) continue;  // some channels without a node
        const uint32_t channel_node = block(128);
        const uint32_t local = block(84);
        Store32(local, 1);
        Store32(channel_node + 0x20, local);
        Store32(table + 140 * c, channel_node);
      }
    }
    const float limit = static_cast<float>(static_cast<int8_t>(width)) * 4.0f;
    const int32_t last_line = static_cast<int8_t>(reveal) % 8;
    uint32_t lines = 0;
    switch (mode % 6) {
      case 0:
        objects::kLayoutText(kCursor, node, text, 0, -1, limit, 0, -1);
        break;
      case 1:
        lines = last_line >= 0 ? block(16 * static_cast<uint32_t>(last_line + 1)) : 0;
        objects::kLayoutText(kCursor, node, text, reveal % 4, -1, limit,
                             static_cast<int32_t>(lines), last_line);
        break;
      case 2:
      case 3: {
        vdk::guest::At<vdk::be_u16>(kCells) = mode % 6 == 2 ? 0xFFFF : reveal;
        vdk::mem::Store8(Base(), kCells + 2, 1);
        Store32(kCells + 4, 0);
        objects::kLayoutTextGlyphs(objects::TextCursorPtr(kCursor), tavo::engine::scene::NodePtr(node),
                                   text, 0, -1, kCells + 2, kCells, kCells + 4);
        break;
      }
      case 4:
        objects::kInitTextCursor(objects::TextCursorPtr(kCursor), tavo::engine::scene::NodePtr(node),
                                 limit);
        objects::kMeasureTextWidth(text, objects::TextCursorPtr(kCursor));
        break;
      default:
        if ((mode & 0x40) != 0) {
          objects::kLoadCharacterScaleList(text);
        } else {
          objects::kLoadGlyphWidths(text);
        }
        break;
    }
    FuzzCheck(Load32(0x82885FC8) <= objects::kCharacterScaleCapacity, "the scale list's count");
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        FuzzCheck(vdk::mem::Load8(Base(), a) == kGuardByte, "no write beside the glyph metrics");
    }
    for (const uint32_t b : blocks) FuzzCheck(heap.Free(b), "a block freed once");
    for (const uint32_t b : EngineBlocks()) heap.Free(b);
    EngineBlocks().clear();
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every block freed");
    // A fresh scale list for the next run.
    Store32(0x82885FC8, 0);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextWorld world;
  world.Run(data, size);
  return 0;
}
