// SoundMemoryTest: fresh guest memory with the process heaps in checking mode (every guest block
// guarded, so an overrun or a bad free is reported), the registered functions in the function
// table, and the shared empty string planted. Blocks from SoundAlloc come from the C runtime's
// heap (the memory manager's channels are not started), so a case can ask whether a block is
// still live; RefuseSoundAlloc makes every later SoundAlloc answer 0.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdkruntime/heap/process_heap.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "support/guest_test.h"

class SoundMemoryTest : public GuestTest {
 public:
  // The shared empty buffer and the word naming it.
  static constexpr uint32_t kEmptyBuffer = 0x82600000;
  static constexpr uint32_t kEmptyWord = 0x82837578;
  // Scratch guest memory for texts and string words.
  static constexpr uint32_t kScratch = 0x82610000;

 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    PlantU8(kEmptyBuffer, 0);
    PlantU32(kEmptyWord, kEmptyBuffer);
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  static bool IsLive(uint32_t block) { return vdk::heap::ProcessHeap()->IsLive(block); }

  void RefuseSoundAlloc() {
    RegisterDouble(tavo::sound::framework::kSoundAlloc, [this](uint32_t size) {
      ++refused_;
      refused_size_ = size;
      return 0u;
    });
  }

  // A string word at the address, constructed from the text (planted just after it).
  tavo::sound::framework::SoundStringPtr MakeString(uint32_t address, std::string_view text) {
    PlantString(address + 0x100, text);
    return tavo::sound::framework::kSoundStringFromCString(
        tavo::sound::framework::SoundStringPtr(address), address + 0x100);
  }
  std::string Text(tavo::sound::framework::SoundStringPtr string) {
    return ReadString(string->text, 1 << 20);
  }

  int refused_ = 0;
  uint32_t refused_size_ = 0;
};
