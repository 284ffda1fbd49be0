// A fixture for the message tables and class descriptors: guest memory with the registered
// functions installed and the sound allocator replaced by a bump allocator over a committed
// region that counts live blocks and can be told to refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "sound/framework/framework_api.h"
#include "support/guest_test.h"

namespace tavo::sound::framework::test {

class SoundMessageFixture : public GuestTest {
 protected:
  static constexpr uint32_t kHeap = 0x40000000;
  static constexpr uint32_t kHeapSize = 0x100000;
  static constexpr uint32_t kEmptyBuffer = 0x40200000;  // the shared empty text
  static constexpr uint32_t kTexts = 0x40200100;        // texts the tests plant
  static constexpr uint32_t kScratch = 0x40300000;      // tables and descriptors of the tests

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kHeap, kHeapSize);
    Commit(kEmptyBuffer, 0x200000);
    InstallRegisteredFunctions();
    PlantU32(kSoundEmptyStringWord.address(), kEmptyBuffer);
    // The image's texts naming the standard tables the class descriptors include.
    for (const auto& [address, text] : kImageTableNames)
      PlantString(address, text);
    exit_routines_ = vdk::crt::ExitListSize();
    RegisterDouble(kSoundAlloc, [this](uint32_t size) -> uint32_t {
      ++alloc_calls_;
      if (throw_after_ == 0) throw std::runtime_error("sound memory refused");
      if (throw_after_ > 0) --throw_after_;
      if (refuse_after_ == 0) return 0;
      if (refuse_after_ > 0) --refuse_after_;
      const uint32_t block = next_;
      next_ += (size + 15) & ~15u;
      EXPECT_LE(next_, kHeap + kHeapSize);
      live_.insert(block);
      return block;
    });
    RegisterDouble(kSoundFree, [this](uint32_t block) {
      if (block == 0) return;
      EXPECT_EQ(live_.erase(block), 1u) << "free of a block not live: " << std::hex << block;
    });
    // The descriptor teardown (another topic's): the maps of a table, nested includes first.
    RegisterDouble(kSoundClassInfoTablesDestroy, [](uint32_t table) { DestroyTable(table); });
    RegisterDouble(kSoundClassInfoDestroy, [](uint32_t info) {
      SoundTreeDestroy(vdk::GuestPtr<SoundTree>(info + offsetof(SoundClassInfo, handlers)),
                       kMessageEntryMapTree);
      DestroyTable(info + offsetof(SoundClassInfo, messages));
    });
  }

  // The exit routines the test registered (the registry's, the descriptors') run in its memory.
  void TearDown() override {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    GuestTest::TearDown();
  }

  static constexpr std::pair<uint32_t, const char*> kImageTableNames[] = {
      {0x8200B6B4, "Playback"}, {0x8200B6A0, "Text"}, {0x8200B6AC, "Values"}};

  static void DestroyTable(uint32_t table) {
    SoundTreeDestroy(vdk::GuestPtr<SoundTree>(table + offsetof(MessageTable, nested_includes)),
                     kMessageTableNameMapTree);
    SoundTreeDestroy(vdk::GuestPtr<SoundTree>(table + offsetof(MessageTable, includes)),
                     kMessageTableNameMapTree);
    SoundTreeDestroy(vdk::GuestPtr<SoundTree>(table + offsetof(MessageTable, entries)),
                     kMessageEntryMapTree);
  }

  // The allocator gives `count` more blocks and then refuses (a negative count: never refuses).
  void RefuseAfter(int count) { refuse_after_ = count; }
  // The allocator gives `count` more blocks and then throws (a negative count: never throws).
  void ThrowAfter(int count) { throw_after_ = count; }

  // A zero-terminated text planted in guest memory; its address.
  uint32_t Text(const std::string& text) {
    const uint32_t address = text_next_;
    PlantString(address, text);
    text_next_ += static_cast<uint32_t>(text.size()) + 1;
    return address;
  }

  // Ids of the table's entries in iteration order.
  std::vector<uint32_t> Ids(vdk::GuestPtr<MessageTable> table) const {
    std::vector<uint32_t> ids;
    const vdk::GuestPtr<SoundTree> tree =
        table.Field(&MessageTable::entries).Field(&SoundOrderedContainer::tree);
    if (tree->head == 0) return ids;
    const uint32_t end = SoundTreeEnd(tree);
    for (uint32_t node = SoundTreeBegin(tree); node != end && ids.size() < 10000;
         node = SoundTreeNext(node)) {
      ids.push_back(ReadU32(SoundTreeElement(node)));
    }
    return ids;
  }

  // The names (as text) and table addresses of a name map, in iteration order.
  std::vector<std::pair<std::string, uint32_t>> Names(
      vdk::GuestPtr<SoundOrderedContainer> map) const {
    std::vector<std::pair<std::string, uint32_t>> names;
    const vdk::GuestPtr<SoundTree> tree = map.Field(&SoundOrderedContainer::tree);
    if (tree->head == 0) return names;
    const uint32_t end = SoundTreeEnd(tree);
    for (uint32_t node = SoundTreeBegin(tree); node != end && names.size() < 10000;
         node = SoundTreeNext(node)) {
      const uint32_t element = SoundTreeElement(node);
      names.emplace_back(ReadString(ReadU32(element)), ReadU32(element + 4));
    }
    return names;
  }

  // A table built in the scratch area with the given messages (id, name text).
  vdk::GuestPtr<MessageTable> Table(
      uint32_t slot, const std::string& name,
      std::initializer_list<std::pair<uint32_t, std::string>> messages, uint8_t flag = 0) {
    const vdk::GuestPtr<MessageTable> table(kScratch + slot * 64);
    EXPECT_TRUE(MessageTableConstruct(table, Text(name)));
    for (const auto& [id, text] : messages)
      kMessageTableAddMessage(table, id, Text(text), flag);
    return table;
  }

  size_t live_blocks() const { return live_.size(); }
  uint32_t alloc_calls_ = 0;

 private:
  uint32_t next_ = kHeap;
  uint32_t text_next_ = kTexts;
  int refuse_after_ = -1;
  int throw_after_ = -1;
  uint32_t exit_routines_ = 0;
  std::set<uint32_t> live_;
};

}  // namespace tavo::sound::framework::test
