// The sound-source callbacks the sound engine asks about a sound's source, and their registration.
//   Scene node: +0 owner kind (2: game object), +4 owner, +0x1C parent, +0x24 global transform
//   (translation at +0x34). GameObject: +0 core (+4 controller), +4 info (+0x0C node, +0x29 flag
//   byte), +8 motion link (+0 motion record: velocity +0x3C, second buffer +0x148), +0x0C script
//   slot, +0x20 sector link (+0 sector node), +0x28 sound-source record (+0, +4, +8 byte).
//   Sector node +4 -> owner record: +0x48 hearing entries {sector, flag}, +0x50 count.
//   Constants: 0x82005390 zero, 0x8200933C query scale. Distinguished list 0x82C06820 (+4 node,
//   +8 next); emitter owners 0x8211E358; level loading 0x82103488; component-10 node 0x8211DEE0;
//   material id 0x8223B6A8; default sound record 0x82140DB0; controller track 0x8213A0E8.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/guest_thread_scope.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_sound_api.h"
#include "support/guest_test.h"

namespace tavo::engine::objects {
namespace {

// The tests call the sound-source callbacks with scene nodes planted in guest memory and check
// both the answer and what was written to the output. A source node is followed up its parents to
// a node owned by a game object, and the object then leads to position, motion, sector or sound
// record. The node and the object must both be in the live set, which SetUp fills and tests thin
// out to mimic teardown. Doubles supply the loading state, the listener and the default sound
// record. Two tests ask from a second thread, and one checks how the callback tables are
// registered.
constexpr uint32_t kNoSource = 0xFFFFFFFFu;
constexpr uint32_t kNode = 0x82A40000;
constexpr uint32_t kPart = 0x82A40100;     // a part of the object (owner kind 1)
constexpr uint32_t kOrphan = 0x82A40200;   // kind 1 without game-object ancestor
constexpr uint32_t kOther = 0x82A40300;    // a second object's node
constexpr uint32_t kObject = 0x82A41000;
constexpr uint32_t kOtherObject = 0x82A41100;
constexpr uint32_t kInfo = 0x82A41200;
constexpr uint32_t kGlobal = 0x82A41300;
constexpr uint32_t kOtherGlobal = 0x82A41400;
constexpr uint32_t kLink = 0x82A41500;
constexpr uint32_t kMotion = 0x82A41600;
constexpr uint32_t kSecond = 0x82A41800;
constexpr uint32_t kSoundRecord = 0x82A41A00;
constexpr uint32_t kSectorLink = 0x82A41B00;
constexpr uint32_t kListenerLink = 0x82A41B10;
constexpr uint32_t kSectorA = 0x82A41C00;
constexpr uint32_t kSectorB = 0x82A41C80;
constexpr uint32_t kSectorBOwner = 0x82A41D00;
constexpr uint32_t kHearing = 0x82A41E00;
constexpr uint32_t kListener = 0x82A42000;
constexpr uint32_t kListenerInfo = 0x82A42100;
constexpr uint32_t kListenerNode = 0x82A42200;
constexpr uint32_t kCore = 0x82A42300;
constexpr uint32_t kOut = 0x82A43000;
constexpr uint32_t kText = 0x82A43100;
constexpr int32_t kListenerKey = 17;

// Plants two placed objects, a part below the first and a node with no owner above it. The
// listener and sectors are left out until PlantSectors is called, so other tests run without a
// listener.
class SoundSources : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The live set is not a member of the fixture, so it is emptied here and again in TearDown;
    // otherwise records of one test would still count as live in the next.
    ClearLiveRecords();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x8200933C, 2.0f);
    PlantU32(0x82C06820, 0);
    // The object's node with a part below it; a second object elsewhere.
    PlantNode(kNode, 2, kObject, 0, kGlobal);
    // The part has no owner and no transform of its own, so an answer for it has to come through
    // its parent kNode.
    PlantNode(kPart, 1, 0, kNode, 0);
    PlantNode(kOrphan, 1, 0, 0, 0);
    PlantNode(kOther, 2, kOtherObject, 0, kOtherGlobal);
    PlantTranslation(kGlobal, 1.5f, -3.25f, 8.0f);
    PlantTranslation(kOtherGlobal, 10.0f, 20.0f, 30.0f);
    PlantU32(kObject + 4, kInfo);
    PlantU32(kInfo + 0x0C, kNode);
    PlantU32(kObject + 8, kLink);
    PlantU32(kLink, kMotion);
    PlantVelocity(0.5f, 1.0f, -4.0f);
    AddLiveRecord(LiveKind::kHandle, kNode, 128);
    AddLiveRecord(LiveKind::kHandle, kOther, 128);
    // 44 bytes is 0x2C, which just takes in the last object field used here, the sound-source
    // record at +0x28.
    AddLiveRecord(LiveKind::kGameObject, kObject, 44);
    AddLiveRecord(LiveKind::kGameObject, kOtherObject, 44);
    // The double reads the member at each call, so a test can switch loading on and off midway.
    RegisterDouble<uint8_t()>(0x82103488, [this] { return loading_; });
    // Logs the address it was given and writes a recognizable word there, so a test can see
    // whether the default was used and where it went.
    RegisterDouble<void(uint32_t)>(0x82140DB0, [this](uint32_t out) {
      defaults_.push_back(out);
      PlantU32(out, 0xD0D0D0D0);
    });
    // Only key 17 finds a listener, and even that answers 0 until PlantSectors has set listener_.
    RegisterDouble<uint32_t(int32_t)>(0x8211E358, [this](int32_t key) {
      return key == kListenerKey ? listener_ : 0u;
    });
  }
  void TearDown() override {
    ClearLiveRecords();
    GuestTest::TearDown();
  }
  void PlantNode(uint32_t node, uint32_t kind, uint32_t owner, uint32_t parent, uint32_t global) {
    PlantU32(node, kind);
    PlantU32(node + 4, owner);
    PlantU32(node + 0x1C, parent);
    PlantU32(node + 0x24, global);
  }
  // Only the three translation floats are written; the position queries tested here do not need
  // the rotation rows.
  void PlantTranslation(uint32_t transform, float x, float y, float z) {
    PlantFloat(transform + 0x34, x);
    PlantFloat(transform + 0x38, y);
    PlantFloat(transform + 0x3C, z);
  }
  void PlantVelocity(float x, float y, float z) {
    PlantFloat(kMotion + 0x3C, x);
    PlantFloat(kMotion + 0x40, y);
    PlantFloat(kMotion + 0x44, z);
  }
  // A listener object in sector B; the source's object in sector A.
  void PlantSectors() {
    PlantU32(kObject + 0x20, kSectorLink);
    PlantU32(kSectorLink, kSectorA);
    PlantU32(kListener + 4, kListenerInfo);
    PlantU32(kListenerInfo + 0x0C, kListenerNode);
    PlantU32(kListener + 0x20, kListenerLink);
    PlantU32(kListenerLink, kSectorB);
    PlantU32(kSectorB + 4, kSectorBOwner);
    PlantU32(kSectorBOwner + 0x48, kHearing);
    // An entry is eight bytes, sector then flag. The one for sector A is placed second, so a
    // search has to step past an entry for another sector to find it.
    PlantU32(kSectorBOwner + 0x50, 2);
    PlantU32(kHearing, 0x82A4FF00);  // another sector
    PlantU32(kHearing + 4, 0);
    PlantU32(kHearing + 8, kSectorA);
    PlantU32(kHearing + 12, 0);  // sector B cannot hear sector A
    // The listener goes into the live set like the other objects, before the double starts to hand
    // it out.
    AddLiveRecord(LiveKind::kGameObject, kListener, 44);
    listener_ = kListener;
  }
  std::vector<float> Out() const {
    return {ReadFloat(kOut), ReadFloat(kOut + 4), ReadFloat(kOut + 8)};
  }

  // Returned by the level-loading double; nonzero means a level is loading.
  uint8_t loading_ = 0;
  // The object the emitter-owner double returns for kListenerKey; 0 means no listener.
  uint32_t listener_ = 0;
  // Output addresses passed to the default-record routine, in call order; empty means the default
  // was never asked for.
  std::vector<uint32_t> defaults_;
};

TEST_F(SoundSources, PositionIsTheOwnerObjectsAndTheSecondSourceWins) {
  struct Case {
    uint32_t source, second, result;
    std::vector<float> out;
  };
  const float kUntouched = -7.0f;
  // The second source replaces the first when it leads to an object, as kOther does, and is passed
  // over when it does not, as with kOrphan. It cannot stand in for the first: kOrphan or kNoSource
  // as first source gives 0 even with the valid kNode as second.
  for (const Case& c : {Case{kPart, kNoSource, 1, {1.5f, -3.25f, 8.0f}},
                        Case{kNode, kOther, 1, {10.0f, 20.0f, 30.0f}},
                        Case{kPart, kOrphan, 1, {1.5f, -3.25f, 8.0f}},
                        Case{kOrphan, kNode, 0, {kUntouched, kUntouched, kUntouched}},
                        Case{kNoSource, kNode, 0, {kUntouched, kUntouched, kUntouched}}}) {
    // The marker is planted again for each case, so a failed query is seen to leave all three
    // floats alone.
    for (uint32_t i = 0; i < 3; ++i) PlantFloat(kOut + 4 * i, kUntouched);
    EXPECT_EQ(kGetSourcePosition(c.source, c.second, VectorOut(kOut)), c.result) << c.source;
    EXPECT_EQ(Out(), c.out) << c.source;
  }
  EXPECT_EQ(kGetSourcePosition(kNode, kNoSource, VectorOut(0)), 0u);
}

TEST_F(SoundSources, VelocityComesFromTheMotionRecord) {
  EXPECT_EQ(kQueryOwnerVelocity(kPart, kNoSource, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{0.5f, 1.0f, -4.0f}));
  // The owner and its motion link still exist; only the record behind the link is gone, and that
  // is enough for a 0 answer.
  PlantU32(kLink, 0);  // no motion record: nothing written
  PlantFloat(kOut, 9.0f);
  EXPECT_EQ(kQueryOwnerVelocity(kPart, kNoSource, VectorOut(kOut)), 0u);
  EXPECT_EQ(ReadFloat(kOut), 9.0f);
}

TEST_F(SoundSources, IntegerMembersScaleAndSaturate) {
  EXPECT_EQ(kGetSourcePositionXi(kPart), 3);    // 1.5 x 2
  EXPECT_EQ(kGetSourcePositionYi(kPart), -6);   // -3.25 x 2 = -6.5, toward zero
  EXPECT_EQ(kGetSourcePositionZi(kPart), 16);
  EXPECT_EQ(kSoundQueryVelocityXInt(kPart), 1);  // 0.5 x 2
  EXPECT_EQ(kGetSourceVelocityYi(kPart), 2);
  EXPECT_EQ(kGetSourceVelocityZi(kPart), -8);
  // With no owner the integer form has no way to report failure and answers 0, the same as a true
  // position of 0.
  EXPECT_EQ(kGetSourcePositionXi(kNoSource), 0);  // the preset zero
  PlantU32(kLink, 0);
  EXPECT_EQ(kSoundQueryVelocityXInt(kPart), 0);  // an owner without motion record
  // 3.0e9 is already outside the 32-bit range before it is doubled. The results must clamp to the
  // maximum and minimum, and NaN must give the minimum.
  PlantFloat(kGlobal + 0x34, 3.0e9f);
  PlantFloat(kGlobal + 0x38, -3.0e9f);
  PlantFloat(kGlobal + 0x3C, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(kGetSourcePositionXi(kPart), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(kGetSourcePositionYi(kPart), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(kGetSourcePositionZi(kPart), std::numeric_limits<int32_t>::min());
}

TEST_F(SoundSources, MotionValuesAreBoundedSpeeds) {
  struct Case {
    float x, y, z;
    uint32_t w1;
  };
  // The first value depends on the length of the velocity: (30000, 40000, 0) has length 50000 and
  // gives 781. Standing still gives the floor of 51, the huge speed the ceiling of 102400, and NaN
  // falls to the floor. The square of 1e30 does not fit a float, so this case also covers
  // overflow.
  for (const Case& c : {Case{0, 0, 0, 51}, Case{30000, 40000, 0, 781},
                        Case{1e30f, 0, 0, 102400},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0, 0, 51}}) {
    PlantVelocity(c.x, c.y, c.z);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kOut + 4 * i, 0xEEEEEEEE);
    kGetSourceMotionValues(kPart, 0, WordOut(kOut), WordOut(kOut + 4), WordOut(kOut + 8));
    EXPECT_EQ(ReadU32(kOut), c.w1) << c.x;
    EXPECT_EQ(ReadU32(kOut + 4), 0x10000u);
    EXPECT_EQ(ReadU32(kOut + 8), 0x10000u);
  }
  // A source without an owner gets zeros instead of the floor value. The zero address for the
  // second output must be skipped while the other two are still written.
  kGetSourceMotionValues(kOrphan, 0, WordOut(kOut), WordOut(0), WordOut(kOut + 8));
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(ReadU32(kOut + 8), 0u);
  // This variant does not look at the source: even kNoSource gets the same three constants.
  kGetFixedMotionValues(kNoSource, 0, WordOut(kOut), WordOut(kOut + 4), WordOut(kOut + 8));
  EXPECT_EQ(ReadU32(kOut), 0x10000u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x400000u);
  EXPECT_EQ(ReadU32(kOut + 8), 0x400000u);
}

// The answer is 1 unless the listener's sector has an entry for the source's sector with flag 0.
// Each step changes one condition from that silent state and expects 1.
TEST_F(SoundSources, HearingFollowsTheSectorsEntries) {
  PlantSectors();
  EXPECT_EQ(kIsSourceAudibleFrom(kPart, kListenerKey), 0u);            // flag 0
  // The same question, with the listener key as third argument.
  EXPECT_EQ(kIsSourceAudibleFromThird(kPart, 0, kListenerKey), 0u);
  EXPECT_EQ(kIsSourceAudibleFrom(kPart, kListenerKey + 1), 1u);        // no listener object
  PlantU32(kHearing + 12, 1);
  EXPECT_EQ(kIsSourceAudibleFrom(kPart, kListenerKey), 1u);            // flag set
  PlantU32(kHearing + 12, 0);
  // A count of 1 ends the search before the entry for sector A. A missing entry counts as audible,
  // unlike an entry with flag 0.
  PlantU32(kSectorBOwner + 0x50, 1);                                   // no entry for A
  EXPECT_EQ(kIsSourceAudibleFrom(kPart, kListenerKey), 1u);
  PlantU32(kSectorBOwner + 0x50, 2);
  // The entry for A with flag 0 is back in the list, but a listener in the source's own sector
  // hears it regardless.
  PlantU32(kListenerLink, kSectorA);                                   // the same sector
  EXPECT_EQ(kIsSourceAudibleFrom(kPart, kListenerKey), 1u);
  // Puts the listener back in sector B. Left in sector A, the last check would answer 1 for that
  // reason and show nothing about the distinguished list.
  PlantU32(kListenerLink, kSectorB);
  // The source object's node is the current node of a distinguished record.
  PlantU32(0x82C06820, 0x82A44000);
  // The first record holds a different node and the match is in the second, so the list has to be
  // followed through its next word at +8.
  PlantU32(0x82A44000 + 4, 0x82A4F000);
  PlantU32(0x82A44000 + 8, 0x82A44100);
  PlantU32(0x82A44100 + 4, kNode);
  PlantU32(0x82A44100 + 8, 0);
  EXPECT_EQ(kIsSourceAudibleFrom(kPart, kListenerKey), 1u);
}

// The object has no record of its own at first, so the default routine is called with the caller's
// output address. Once one is planted at +0x28, its two words and one byte are copied instead.
TEST_F(SoundSources, SoundRecordIsTheObjectsOrTheDefault) {
  PlantU32(kOut, 0x11111111);
  EXPECT_EQ(kCopySourceSoundRecord(kPart, vdk::GuestPtr<SoundRecord>(kOut)), 1u);
  EXPECT_EQ(defaults_, (std::vector<uint32_t>{kOut}));
  PlantU32(kObject + 0x28, kSoundRecord);
  PlantU32(kSoundRecord, 0xA1A2A3A4);
  PlantU32(kSoundRecord + 4, 0xB1B2B3B4);
  PlantU8(kSoundRecord + 8, 0xC1);
  EXPECT_EQ(kSoundQuerySoundRecord(kPart, 0, vdk::GuestPtr<SoundRecord>(kOut)), 1u);
  EXPECT_EQ(ReadU32(kOut), 0xA1A2A3A4u);
  EXPECT_EQ(ReadU32(kOut + 4), 0xB1B2B3B4u);
  EXPECT_EQ(ReadU8(kOut + 8), 0xC1);
  PlantU32(kOut, 0x22222222);
  // Without an owner not even the default is used: the answer is 0 and the output keeps its
  // marker.
  EXPECT_EQ(kCopySourceSoundRecord(kOrphan, vdk::GuestPtr<SoundRecord>(kOut)), 0u);
  EXPECT_EQ(ReadU32(kOut), 0x22222222u);
}

TEST_F(SoundSources, GroundMaterialIsTheCurrentContactsMaterial) {
  PlantU32(kMotion + 0x148, kSecond);
  std::vector<uint32_t> asked;
  // Returns the low byte of the reference as the material id, so each contact can be told by its
  // result; 0xBAD stands for a lookup that fails with a negative id.
  RegisterDouble<int32_t(uint32_t)>(0x8223B6A8, [&](uint32_t ref) {
    asked.push_back(ref);
    return ref == 0xBAD ? -3 : static_cast<int32_t>(ref & 0xFF);
  });
  // Contacts are 0x28 bytes apart from +0x30, with the reference at +0x20 of each. The three
  // planted are index 0 (+0x30), index 1 (+0x58) and index 4 (+0xD0).
  PlantU32(kSecond + 0x30 + 0x20, 0x82A45011);
  PlantU32(kSecond + 0x58 + 0x20, 0x82A45022);
  PlantU32(kSecond + 0xD0 + 0x20, 0x82A45033);
  struct Case {
    uint8_t bits;
    int32_t kind, result;
  };
  // The bit byte selects the contact: 0x01 takes index 0, 0x04 index 1, and 0x14, which has bits
  // 0x10 and 0x04 set, takes index 4, so 0x10 goes before 0x04. No bit set, or a kind other than
  // 1, gives 0.
  for (const Case& c : {Case{0x01, 1, 0x11}, Case{0x14, 1, 0x33}, Case{0x04, 1, 0x22},
                        Case{0x00, 1, 0}, Case{0x01, 2, 0}, Case{0x01, -1, 0}}) {
    PlantU8(kSecond + 4, c.bits);
    EXPECT_EQ(kSoundQueryGroundMaterial(kPart, c.kind), c.result) << int(c.bits) << " " << c.kind;
  }
  PlantU8(kSecond + 4, 0x01);
  PlantU32(kSecond + 0x30 + 0x20, 0xBAD);
  EXPECT_EQ(kSoundQueryGroundMaterial(kPart, 1), 0);  // a negative id
  // The good reference is restored first, so that the loading state alone explains the 0 that
  // follows.
  PlantU32(kSecond + 0x30 + 0x20, 0x82A45011);
  loading_ = 1;
  EXPECT_EQ(kSoundQueryGroundMaterial(kPart, 1), 0);
  loading_ = 0;
  EXPECT_EQ(kSoundQueryGroundMaterial(kOrphan, 1), 0);
}

TEST_F(SoundSources, AnObjectTakenOutOfTheLiveSetIsNotRead) {
  // Teardown removes the object before its memory goes: the callbacks answer as for no object.
  RemoveLiveRecord(LiveKind::kGameObject, kObject);
  // The object's memory is still fully planted. A callback that read it without asking the live
  // set would succeed and overwrite this marker.
  PlantFloat(kOut, 9.0f);
  EXPECT_EQ(kGetSourcePosition(kPart, kNoSource, VectorOut(kOut)), 0u);
  EXPECT_EQ(ReadFloat(kOut), 9.0f);
  EXPECT_EQ(kCopySourceSoundRecord(kNode, vdk::GuestPtr<SoundRecord>(kOut)), 0u);
  EXPECT_TRUE(defaults_.empty());
  // The reverse case: the object is live again but its node is not, and the position must still be
  // refused.
  AddLiveRecord(LiveKind::kGameObject, kObject, 44);
  RemoveLiveRecord(LiveKind::kHandle, kNode);
  EXPECT_EQ(kGetSourcePosition(kPart, kNoSource, VectorOut(kOut)), 0u);
}

// The asking thread is not the one that set up the test, so it opens a guest scope of its own
// before calling in. The planted memory is the same for both threads.
TEST_F(SoundSources, ACallbackRunsOnTheCallingThreadsOwnGuestContext) {
  uint32_t result = 0;
  std::vector<float> out;
  std::thread sound_thread([&] {
    vdk::runtime::GuestThreadScope guest;
    // A failed ASSERT leaves only this lambda, not the test; result then stays 0 and the check
    // after the join fails too.
    ASSERT_TRUE(guest.ok());
    EXPECT_TRUE(guest.owns());
    result = kGetSourcePosition(kPart, kNoSource, VectorOut(kOut));
    out = Out();
  });
  // Joining before the reads ensures the thread has finished with the locals it captured by
  // reference.
  sound_thread.join();
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(out, (std::vector<float>{1.5f, -3.25f, 8.0f}));
}

// Both the node and its object are out of the live set while their memory stays readable, so each
// answer must come from the live check and not from the contents.
TEST_F(SoundSources, AnObjectTornDownIsNotReadFromTheSoundThread) {
  // The main thread has taken the object out; the sound thread then asks about a part of it.
  RemoveLiveRecord(LiveKind::kHandle, kNode);
  RemoveLiveRecord(LiveKind::kGameObject, kObject);
  PlantString(0x820098E8, "object ");
  PlantU32(kObject, kCore);
  // Position, velocity and sound record are all directed at kOut, so this one marker covers three
  // callbacks.
  PlantFloat(kOut, 9.0f);
  PlantU32(kText, 0x41424300);
  std::vector<uint32_t> answers;
  std::vector<uint32_t> words;
  std::thread sound_thread([&] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    answers.push_back(kGetSourcePosition(kPart, kNoSource, VectorOut(kOut)));
    answers.push_back(kQueryOwnerVelocity(kPart, kNoSource, VectorOut(kOut)));
    answers.push_back(kCopySourceSoundRecord(kPart, vdk::GuestPtr<SoundRecord>(kOut)));
    answers.push_back(kDescribeObjectSourceA(kPart, 0, kText, 64));
    answers.push_back(static_cast<uint32_t>(kSoundQueryGroundMaterial(kPart, 1)));
    // The only callback here whose answer without an object is 1: a source that cannot be placed
    // counts as audible.
    answers.push_back(kIsSourceAudibleFrom(kPart, kListenerKey));
    // The motion values go to separate words, since without an owner they are written as zeros and
    // would destroy the marker at kOut. The third output is a zero address and is skipped.
    kGetSourceMotionValues(kPart, 0, WordOut(kOut + 16), WordOut(kOut + 20), WordOut(0));
    words = {ReadU32(kOut + 16), ReadU32(kOut + 20)};
  });
  sound_thread.join();
  // If the guest scope had failed, answers would be empty and this comparison would report it.
  EXPECT_EQ(answers, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(words, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(ReadFloat(kOut), 9.0f);
  EXPECT_EQ(ReadU32(kText), 0x41424300u);
  EXPECT_TRUE(defaults_.empty());
}

TEST_F(SoundSources, DescriptionsStayInsideTheBuffer) {
  // The callbacks take their words and formats from these guest addresses, so the expected texts
  // below are put together from the strings planted here.
  PlantString(0x820098BC, "none");
  PlantString(0x820098E8, "object ");
  PlantString(0x820098F0, "part ");
  PlantString(0x820098E0, "flagged");
  PlantString(0x820098D0, "quiet");
  PlantString(0x820A7432, "");
  PlantString(0x820098CC, ":");
  PlantString(0x820098F8, "fixed %d");
  PlantString(0x82009910, "other %d");
  PlantU32(kObject, kCore);
  PlantU32(kCore + 4, 0x82A46000);
  PlantString(0x82A46100, "walk");
  // Supplies the track name that follows the colon, giving "object " + "quiet" + ":" + "walk".
  RegisterDouble<uint32_t(uint32_t)>(0x8213A0E8, [](uint32_t) { return 0x82A46100u; });
  EXPECT_EQ(kDescribeObjectSourceA(kPart, 0, kText, 64), 1u);
  EXPECT_EQ(ReadString(kText), "object quiet:walk");
  EXPECT_EQ(kDescribeObjectSourceA(kPart, 0, kText, 10), 1u);
  EXPECT_EQ(ReadString(kText), "object qu");  // nine characters and the terminator
  // No source at all is described as "none" and counts as success, while kOrphan, a real node
  // without an owner, answers 0.
  EXPECT_EQ(kDescribeObjectSourceA(kNoSource, 0, kText, 64), 1u);
  EXPECT_EQ(ReadString(kText), "none");
  EXPECT_EQ(kDescribeObjectSourceA(kOrphan, 0, kText, 64), 0u);
  // Bit 0x10 of the info's flag byte changes the state word from "quiet" to "flagged".
  PlantU8(kInfo + 0x29, 0x10);
  EXPECT_EQ(kDescribeObjectSourceB(kNode, 0, kText, 64), 1u);
  EXPECT_EQ(ReadString(kText), "part flagged");
  EXPECT_EQ(kDescribeObjectSourceB(kPart, 0, kText, 64), 0u);  // a part: the base text only
  EXPECT_EQ(ReadString(kText), "part ");
  // The fixed descriptions format the source as a plain number, so -1, the same bits as kNoSource,
  // is printed and not treated as missing.
  EXPECT_EQ(kDescribeFixedSourceA(-1, 0, kText, 64), 1u);
  EXPECT_EQ(ReadString(kText), "fixed -1");
  // The full text would be "other 12345"; a size of 6 leaves five characters and the terminator.
  EXPECT_EQ(kDescribeFixedSourceB(12345, 0, kText, 6), 1u);
  EXPECT_EQ(ReadString(kText), "other");
}

TEST_F(SoundSources, RegistrationHandsEachSetItsFifteenSlots) {
  std::vector<std::vector<uint32_t>> tables;
  std::vector<std::pair<uint32_t, uint32_t>> parameters;
  uint32_t next_id = 100;
  RegisterDouble<uint32_t()>(0x82144B60, [&] { return next_id++; });
  // The fifteen slots are copied out during the call, so the check does not depend on the table
  // keeping its contents afterwards. The returned handle contains the id, which ties each stored
  // handle to its set: id 100 gives 0x5000 + 100.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82144880, [&](uint32_t table, uint32_t id) {
    std::vector<uint32_t> slots;
    for (uint32_t i = 0; i < 15; ++i) slots.push_back(ReadU32(table + 4 * i));
    tables.push_back(slots);
    return 0x5000 + id;
  });
  RegisterDouble<void(uint32_t, uint32_t)>(0x82144C40, [&](uint32_t id, uint32_t value) {
    parameters.push_back({id, value});
  });
  // Ten nonzero words, so that the zeros expected after registration prove they were cleared.
  for (uint32_t i = 0; i < 10; ++i) PlantU32(0x82BCE1C0 + 4 * i, 0x77);
  EXPECT_EQ(kRegisterSoundCallbackSets(), 1u);

  const std::vector<uint32_t> a = {0x8212FA58, 0x8212FAA8, 0x8212FAF8, 0x8212FB48, 0x8212FB98,
                                   0x8212FBE8, 0x8212F820, 0x8212FC38, 0x8212FDB0, 0x8212FEB8,
                                   0x8212F8F8, 0x8212F998, 0x8212FFD0, 0x82130060, 0x82130068};
  // The second set differs from the first only in its last slot, and e differs from c in the same
  // way.
  std::vector<uint32_t> b = a;
  b[14] = 0x82130208;
  const std::vector<uint32_t> c = {0x8212F818, 0x8212F818, 0x8212F818, 0x8212F818, 0x8212F818,
                                   0x8212F818, 0x8212F820, 0x8212F828, 0x8212F858, 0x8212F860,
                                   0x8212F868, 0x8212F868, 0x8212F890, 0x8212F898, 0x821302F8};
  std::vector<uint32_t> e = c;
  e[14] = 0x82130330;
  // The order of registration matters, as ids are handed out in that order; the third and fourth
  // sets are identical but registered separately.
  EXPECT_EQ(tables, (std::vector<std::vector<uint32_t>>{a, b, c, c, e}));
  // The words for ids and handles are listed by set, not by address: the first set's id is at
  // 0x82837400 and the second's is below it at 0x828373FC.
  const uint32_t id_words[] = {0x82837400, 0x828373FC, 0x82837404, 0x8283740C, 0x82837408};
  const uint32_t handle_words[] = {0x828373E8, 0x828373EC, 0x828373F4, 0x828373F0, 0x828373F8};
  for (uint32_t s = 0; s < 5; ++s) {
    EXPECT_EQ(ReadU32(id_words[s]), 100 + s);
    EXPECT_EQ(ReadU32(handle_words[s]), 0x5000 + 100 + s);
    // Each set gets one parameter call, with its own id and the value 127, in registration order.
    EXPECT_EQ(parameters[s], (std::pair<uint32_t, uint32_t>{100 + s, 127}));
  }
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ReadU32(0x82BCE1C0 + 4 * i), 0u);
  // Every slot is served by a registered function.
  InstallRegisteredFunctions();
  EXPECT_EQ(kSoundQueryNone(), 0u);
  EXPECT_EQ(kAnswerZeroB(), 0u);
  EXPECT_EQ(kAnswerOne(), 1u);
  EXPECT_EQ(kSoundQueryTrue(), 1u);
  PlantU32(kOut, 5);
  PlantU32(kOut + 4, 6);
  EXPECT_EQ(kSoundQueryZeroPair(0, 0, WordOut(kOut)), 1u);
  EXPECT_EQ(ReadU32(kOut) + ReadU32(kOut + 4), 0u);
  // The pair query has just zeroed the first two words, so the third is made nonzero to show that
  // the vector query writes it.
  PlantFloat(kOut + 8, 3.0f);
  EXPECT_EQ(kSoundQueryZeroVector(0, 0, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(kSoundQueryZeroVector(0, 0, VectorOut(0)), 0u);
}

// The search includes the starting node, so kNode answers itself. Zero and kNoSource are both
// refused before being followed as addresses.
TEST_F(SoundSources, OwnerSearchStopsAtTheFirstGameObjectOrGivesUp) {
  EXPECT_EQ(kFindOwnerObjectNode(kPart), kNode);
  EXPECT_EQ(kFindOwnerObjectNode(kNode), kNode);
  EXPECT_EQ(kFindOwnerObjectNode(kOrphan), 0u);
  EXPECT_EQ(kFindOwnerObjectNode(0), 0u);
  EXPECT_EQ(kFindOwnerObjectNode(kNoSource), 0u);
  // The node becomes its own parent. Without a limit on the climb this call would never return;
  // with one it answers 0, as for any node without an owner.
  PlantU32(kOrphan + 0x1C, kOrphan);  // a parent chain in a circle ends
  EXPECT_EQ(kFindOwnerObjectNode(kOrphan), 0u);
}

}  // namespace
}  // namespace tavo::engine::objects
