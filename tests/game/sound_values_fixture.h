// Fixture of the value kind tests: the stream codec fixture's planted stream over host bytes and
// its counting sound allocator, plus the parameter base's entries as doubles that record every
// notification in order, the trees' nil node, the invalid id, and the named type registry and
// the id registry torn down after each test (every sound block must be back by then).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/values/values_api.h"
#include "sound_streams_codec_fixture.h"

namespace tavo::sound::values::test {

using streams::test::Bytes;

// Literal addresses the tests plant and read.
inline constexpr uint32_t kParameterBaseTable = 0x8200B868;
inline constexpr uint32_t kInvalidIdAddress = 0x828879A0;
inline constexpr uint32_t kTreeNil = 0x8283757C;
inline constexpr uint32_t kNullRecordAddress = 0x8288AE68;
inline constexpr uint32_t kIdRegistryGuard = 0x82B5F000;
inline constexpr uint32_t kNamedRegistryGuard = 0x82C82800 + 0x68;
inline constexpr uint32_t kNamedRegistry = 0x82C82800 + 0x70;
inline constexpr uint32_t kScratch = 0x82C01900;  // 0x100 bytes of the tests' own
inline constexpr uint32_t kName = 0x82C01A00;     // a parameter name text
// The invalid id the tests plant.
inline constexpr uint64_t kInvalidId = 0x00000000FFFFFFFFull;

// One notification of a parameter's listeners: 'r' read, 'c' changed.
using Notification = std::pair<char, uint32_t>;
using Notifications = std::vector<Notification>;

class SoundValuesTest : public streams::test::StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    PlantU32(kTreeNil + 12, 1);  // the trees' shared nil node is black in the image
    PlantU64(kInvalidIdAddress, kInvalidId);
    PlantU32(kNullRecordAddress, 0);
    PlantU64(kNullRecordAddress + 4, kInvalidId);
    PlantU32(kNullRecordAddress + 12, 0);
    PlantString(kName, "volume");
    SetSettings(0, 0);
    // The parameter base as its construction and destruction leave it: table, name, value 0.
    RegisterDouble(framework::kSoundParameterConstruct, [this](uint32_t parameter, uint32_t name) {
      ++constructed_;
      PlantU32(parameter, kParameterBaseTable);
      PlantU32(parameter + 4, 0);
      PlantBytes(parameter + 8, Bytes(16, 0));
      framework::kSoundStringFromCString(framework::SoundStringPtr(parameter + 24), name);
      PlantU32(parameter + 28, 0);
      return parameter;
    });
    RegisterDouble(framework::kSoundParameterDestruct, [this](uint32_t parameter) {
      ++destructed_;
      PlantU32(parameter, kParameterBaseTable);
      framework::kSoundStringRelease(framework::SoundStringPtr(parameter + 24));
    });
    RegisterDouble(framework::kNotifyParameterRead, [this](uint32_t parameter) {
      notified_.push_back({'r', parameter});
    });
    RegisterDouble(framework::kNotifyParameterChanged, [this](uint32_t parameter) {
      notified_.push_back({'c', parameter});
    });
    RegisterDouble(framework::kSoundParameterGetValuePtr, [](uint32_t parameter) {
      framework::kNotifyParameterRead(parameter);
      return parameter + 28;
    });
    RegisterDouble(framework::kSoundParameterGetBoolPtr, [](uint32_t parameter) {
      framework::kNotifyParameterRead(parameter);
      return parameter + 28;
    });
    RegisterDouble(framework::kSoundParameterSetBool, [](uint32_t parameter, uint32_t value) {
      vdk::guest::At<vdk::be_u8>(parameter + 28) = static_cast<uint8_t>(value);
      framework::kNotifyParameterChanged(parameter);
    });
  }

  void TearDown() override {
    if ((ReadU32(kNamedRegistryGuard) & 1u) != 0) NamedValueTypeRegistryAtExit();
    if ((ReadU32(kIdRegistryGuard) & 1u) != 0) {
      framework::SoundIdRegistryDestruct(framework::kGetSoundIdRegistry());
    }
    StreamCodecTest::TearDown();
  }

  // The n-th sound allocation from now is refused (1 = the next), every later one succeeds.
  void RefuseAllocation(int n) {
    const int refused = allocations_ + n;
    RegisterDouble(framework::kSoundAlloc, [this, refused](uint32_t size) -> uint32_t {
      if (++allocations_ == refused) return 0;
      const uint32_t block = vdk::crt::Malloc(size);
      if (block != 0) ++live_blocks_;
      return block;
    });
  }

  Notifications TakeNotifications() { return std::exchange(notified_, {}); }

  // The stream's bytes as 32-bit big-endian words followed by raw bytes.
  static Bytes Words(std::initializer_list<uint32_t> words, Bytes tail = {}) {
    Bytes bytes;
    for (uint32_t w : words) {
      for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(w >> shift));
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  }
  static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
  static Bytes Cat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }

  // Deletes a plain value or parameter through its method slot 0 with flags 1.
  static void Delete(uint32_t object) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
  }

  int constructed_ = 0;
  int destructed_ = 0;
  Notifications notified_;
};

}  // namespace tavo::sound::values::test
