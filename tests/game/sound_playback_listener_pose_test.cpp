// A listener pose in a sound stream: 48 bytes, the twelve floats in field order (position, second
// vector, front, top), each word in the serial configuration's byte order; no length or tag. The
// reader stores word i at +4 i of the pose and nothing past +44.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/playback/listeners/listener_api.h"
#include "sound_streams_codec_fixture.h"

namespace tavo::sound::streams::test {
namespace {

namespace pb = tavo::sound::playback;

using ListenerPoseStreamTest = StreamCodecTest;

constexpr uint32_t kPose = 0x82C01900;
constexpr uint32_t kPoseBytes = 48;
constexpr uint32_t kAfterPose = kPose + kPoseBytes;

pb::ListenerPosePtr Pose() {
  return pb::ListenerPosePtr(kPose);
}

// Field i holds the float 1 + i: 1.0 = 0x3F800000, 2.0 = 0x40000000, 3.0 = 0x40400000, ...
Bytes GoldenWords(bool reversed) {
  static constexpr uint32_t kWords[12] = {0x3F800000, 0x40000000, 0x40400000, 0x40800000,
                                          0x40A00000, 0x40C00000, 0x40E00000, 0x41000000,
                                          0x41100000, 0x41200000, 0x41300000, 0x41400000};
  Bytes bytes;
  for (const uint32_t word : kWords) {
    const uint8_t b[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                          static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    if (reversed) {
      bytes.insert(bytes.end(), {b[3], b[2], b[1], b[0]});
    } else {
      bytes.insert(bytes.end(), {b[0], b[1], b[2], b[3]});
    }
  }
  return bytes;
}

class ListenerPoseTest : public ListenerPoseStreamTest {
 protected:
  void PlantCountingPose() {
    for (uint32_t i = 0; i < 12; ++i)
      PlantFloat(kPose + 4 * i, static_cast<float>(i + 1));
  }
};

TEST_F(ListenerPoseTest, WriteGivesTheTwelveFieldsInOrderForEachModeWord) {
  struct Case {
    int32_t mode_word;
    bool reversed;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    SetSettings(c.mode_word, 0);
    PlantCountingPose();
    pb::ListenerPoseWrite(Pose(), kStream);
    EXPECT_EQ(TakeWritten(), GoldenWords(c.reversed)) << "mode " << c.mode_word;
    EXPECT_FALSE(StreamFailed(kStream));
  }
}

TEST_F(ListenerPoseTest, ReadFillsTheFieldsInOrderAndNothingPastThePose) {
  for (const uint8_t swap : {0, 1}) {
    PlantBytes(kPose, Bytes(kPoseBytes, 0xEE));
    PlantU32(kAfterPose, 0xA5A5A5A5);
    SetSettings(0, swap);
    SetStreamBytes(GoldenWords(swap != 0));
    pb::ListenerPoseRead(Pose(), kStream);
    for (uint32_t i = 0; i < 12; ++i)
      EXPECT_EQ(ReadFloat(kPose + 4 * i), static_cast<float>(i + 1)) << "swap " << int{swap};
    EXPECT_EQ(ReadU32(kAfterPose), 0xA5A5A5A5u);
    EXPECT_EQ(position_, kPoseBytes);
    EXPECT_FALSE(StreamFailed(kStream));
  }
}

TEST_F(ListenerPoseTest, WhatIsWrittenReadsBackBitForBit) {
  // Values whose bits must survive: -0, a NaN payload, an infinity, the smallest subnormal.
  const uint32_t words[12] = {0x80000000, 0x7FC12345, 0xFF800000, 0x00000001,
                              0x3DCCCCCD, 0xC2F60000, 0x00000000, 0x7F7FFFFF,
                              0x3F800000, 0xBF800000, 0x3F000000, 0x447A0000};
  for (const uint8_t reversed : {0, 1}) {
    SetSettings(reversed, reversed);
    for (uint32_t i = 0; i < 12; ++i)
      PlantU32(kPose + 4 * i, words[i]);
    pb::ListenerPoseWrite(Pose(), kStream);
    const Bytes written = TakeWritten();
    ASSERT_EQ(written.size(), kPoseBytes);
    SetStreamBytes(written);
    PlantBytes(kPose, Bytes(kPoseBytes, 0));
    pb::ListenerPoseRead(Pose(), kStream);
    for (uint32_t i = 0; i < 12; ++i)
      EXPECT_EQ(ReadU32(kPose + 4 * i), words[i]) << "field " << i << " reversed " << int{reversed};
  }
}

TEST_F(ListenerPoseTest, AStreamCutShortFailsAndStoresZeroForTheMissingFields) {
  // 22 bytes: five whole fields and half of the sixth.
  SetSettings(0, 0);
  PlantBytes(kPose, Bytes(kPoseBytes, 0xEE));
  PlantU32(kAfterPose, 0xA5A5A5A5);
  SetStreamBytes(GoldenWords(false), 22);
  pb::ListenerPoseRead(Pose(), kStream);
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(ReadFloat(kPose + 4 * i), static_cast<float>(i + 1)) << "field " << i;
  for (uint32_t i = 5; i < 12; ++i)
    EXPECT_EQ(ReadU32(kPose + 4 * i), 0u) << "field " << i;
  EXPECT_EQ(ReadU32(kAfterPose), 0xA5A5A5A5u);
  EXPECT_TRUE(StreamFailed(kStream));
}

}  // namespace
}  // namespace tavo::sound::streams::test
