// The collision moves' test world: a full-size motion record, its node, the contact buffer, the
// image constants the moves read, and doubles for the contact query and the other routines the
// moves call, with what each double saw.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/moves/moves_api.h"
#include "motion_camera_fixture.h"

namespace tavo::test::moves {

namespace camera = motion::camera;

// This test world lets the collision moves run on planted guest memory with their helpers replaced
// by small, predictable doubles. The set-up installs the registered functions, plants the
// constants and a full record with identity transforms, then registers the doubles. A test next
// adjusts the record and queues answers; during the move each query takes the next answer, writes
// its contacts into the buffer it was given and logs the call. Other doubles compute simple
// results from the same memory or return values held in members. Tests then compare guest memory
// with the logged calls, so the offsets here must agree with those the moves use.
constexpr uint32_t kRecord = 0x82600000;  // 808 bytes: +120 previous, +204 current
// The status starts 1024 bytes after the record, clear of its 808 bytes.
constexpr uint32_t kStatus = 0x82600400;  // 364 bytes
constexpr uint32_t kNode = 0x82601000;
// The valid records take 75 * 104 = 7800 bytes. Tests plant further records behind them to detect
// a walk that goes too far.
constexpr uint32_t kBuffer = 0x82610000;  // 75 records of 104 bytes, and room behind them
// This word holds the buffer's address, while the next one holds its capacity in records.
constexpr uint32_t kBufferPointer = 0x82837EF8;
constexpr uint32_t kCapacity = 0x828748B4;
constexpr uint32_t kNesting = 0x829A3E28;
constexpr uint32_t kActive = 0x829A3E2C;
constexpr uint32_t kCrease = 0x829A3E40;
constexpr uint32_t kSummary = 0x82C3BB60;
constexpr uint32_t kPrevious = kRecord + 120;
// The two transforms are adjacent: 84 bytes each, made of a kind word, a 64-byte matrix and four
// more words.
constexpr uint32_t kCurrent = kRecord + 204;

// Values that doubles and expectations share are named here and planted from the same names, so
// both sides change together.
constexpr float kTolerance = 0.001f;  // F[0x82005DA0]
constexpr float kStepHeight = 0.25f;  // F[0x820093B0]
constexpr float kSpeedLimit = 0.1f;   // F[0x820056A0]
constexpr float kVerticalOnly = 0.01f;  // F[0x8200FFD0]
constexpr float kFloorLimit = 0.7f;   // record +24

using Vec3 = TestVec;

// One contact of a double's answer.
struct Contact {
  // The fraction is the part of the swept move made before contact; tests also use zero, negative
  // and NaN values.
  float fraction = 0.5f;
  Vec3 normal{0, 0, 1};
  Vec3 point{0, 0, 0};
  uint32_t owner = 0;
  int32_t flags = 1;
  // Kind 1 is the plain face, 7 and 8 are the edge kinds, and 99 marks a discarded record.
  uint16_t kind = 1;
  Vec3 push{0, 0, 0};
  Vec3 second{0, 0, 0};
  // Stored at +84, this scales the edge slide-off's push.
  float value = 0;
};
// A normal z of 1 is above the 0.7 limit, so the floor and ground doubles accept this contact.
inline Contact Floor(Vec3 point = {0, 0, 0}, Vec3 push = {0, 0, 0}) {
  return Contact{.normal = {0, 0, 1}, .point = point, .push = push};
}
// The normal is stored as given; to count as a wall its z must lie strictly between -0.7 and 0.7.
inline Contact Wall(Vec3 normal, Vec3 point, Vec3 push = {0, 0, 0}) {
  return Contact{.normal = normal, .point = point, .push = push};
}

// One answer of the contact query: the records it writes and the count it reports.
struct Answer {
  std::vector<Contact> contacts;
  // A count larger than the list makes the count word claim records that this answer did not
  // write, as a bounds test needs.
  int32_t reported = -1;  // -1: the number of contacts
  // Values 0 and 1 are returned as they are, so a query can report a hit without writing any
  // record.
  uint32_t found = 2;     // 2: 1 when there are contacts
};

struct QueryCall {
  // The transforms are kept as addresses, which shows whether the move passed the record's own
  // transform or a copy.
  uint32_t buffer, start, end, flag;
  // Translations are copied at the time of the call, because the move changes the transforms
  // between passes.
  Vec3 from, to;
};

class MovesTest : public CameraTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DA0, kTolerance);
    PlantFloat(0x820056A0, kSpeedLimit);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x8200FFD0, kVerticalOnly);
    PlantFloat(0x8200FF8C, 1.0f);
    PlantFloat(0x820093B0, kStepHeight);
    PlantFloat(0x820092CC, 100.0f);
    PlantFloat(0x82837EEC, 1.0f);
    PlantFloat(0x82837EF0, 1.0f);
    // With a period of 1, a velocity has the same numbers as the displacement it comes from.
    PlantFloat(0x82C062DC, 1.0f);  // the frame period
    PlantU32(kBufferPointer, kBuffer);
    PlantU32(kCapacity, 75);
    PlantU32(kNesting, 0);
    PlantU32(kSummary, 0);
    // Bit 0x4 marks the 808-byte record, 0x2 the 468-byte one and neither the 332-byte one; tests
    // for smaller records overwrite this word.
    PlantU32(kRecord + 12, 0x4);  // full record
    PlantFloat(kRecord + 24, kFloorLimit);
    PlantIdentity(kPrevious);
    PlantIdentity(kCurrent);
    PlantIdentity(kRecord + 640);
    RegisterDoubles();
  }

  Vec3 Previous() const { return ReadVector(kPrevious + 52); }
  Vec3 Current() const { return ReadVector(kCurrent + 52); }
  Vec3 Velocity() const { return ReadVector(kRecord + 60); }
  uint32_t State() const { return ReadU32(kRecord + 12); }
  // The write covers +0 to +87 and leaves the last 16 bytes of the record as they were. Fields
  // that Contact does not model are zeroed so that no earlier value shows through.
  void PlantContact(uint32_t at, const Contact& c) {
    PlantFloat(at, c.fraction);
    PlantVector(at + 4, c.normal);
    PlantVector(at + 16, c.point);
    PlantU32(at + 28, 0);
    PlantU32(at + 32, 0);
    PlantU32(at + 36, c.owner);
    PlantU32(at + 40, static_cast<uint32_t>(c.flags));
    PlantU16(at + 44, 0);
    PlantU16(at + 46, c.kind);
    PlantVector(at + 48, c.push);
    PlantVector(at + 60, {0, 0, 0});
    PlantVector(at + 72, c.second);
    PlantFloat(at + 84, c.value);
  }
  void PlantContacts(uint32_t at, const std::vector<Contact>& list) {
    // The list's length is not limited to 75, which is how tests place records behind the buffer.
    for (size_t i = 0; i < list.size(); ++i) PlantContact(at + 104 * static_cast<uint32_t>(i), list[i]);
  }
  uint16_t KindAt(uint32_t buffer, int index) const { return ReadU16(buffer + 104 * index + 46); }

  // The doubles: the query answers from answers_ in order (none left: no contacts).
  void RegisterDoubles() {
    RegisterDouble(camera::kCollideMovingObject,
                   [this](uint32_t count_word, uint32_t buffer, uint32_t, uint32_t, uint32_t start,
                          uint32_t end, uint32_t flag) -> uint32_t {
                     // The call is logged before any contact is written, so the log shows the
                     // transforms as the move passed them.
                     queries_.push_back(
                         {buffer, start, end, flag, ReadVector(start + 52), ReadVector(end + 52)});
                     Answer a = default_answer_;
                     if (!answers_.empty()) {
                       a = answers_.front();
                       answers_.pop_front();
                     }
                     // Contacts go to the address passed in, which need not be the start of the
                     // buffer; records after the list keep their earlier contents.
                     PlantContacts(buffer, a.contacts);
                     const int32_t n =
                         a.reported >= 0 ? a.reported : static_cast<int32_t>(a.contacts.size());
                     PlantU32(count_word, static_cast<uint32_t>(n));
                     return a.found == 2 ? (a.contacts.empty() ? 0u : 1u) : a.found;
                   });
    RegisterDouble(camera::kIsFloorNormal, [this](camera::MotionRef r, uint32_t normal) -> uint32_t {
      // A z equal to the limit counts as floor, so 0.7 is a floor here and not a wall.
      return ReadFloat(r.address() + 24) > ReadFloat(normal + 8) ? 0 : 1;
    });
    RegisterDouble(camera::kIsWallNormal, [this](camera::MotionRef r, uint32_t normal) -> uint32_t {
      const float limit = ReadFloat(r.address() + 24), z = ReadFloat(normal + 8);
      // Both bounds are strict, which keeps this answer from overlapping with the floor or ceiling
      // one.
      return (-limit < z && z < limit) ? 1 : 0;
    });
    RegisterDouble(camera::kIsCeilingContact,
                   [this](camera::MotionRef r, camera::ContactRef c) -> uint32_t {
                     // This double gets the whole contact, whose normal starts at +4, so z is at
                     // +12 and not at +8 as in the two doubles above.
                     return ReadFloat(c.address() + 12) < -ReadFloat(r.address() + 24) ? 1 : 0;
                   });
    RegisterDouble(camera::kIsNearZeroVector, [this](uint32_t v) -> uint32_t {
      const Vec3 a = ReadVector(v);
      // All three components must be strictly below 0.001 in size. A NaN fails its comparison, so
      // such a vector is not near zero.
      return std::fabs(a.x) < kTolerance && std::fabs(a.y) < kTolerance &&
                     std::fabs(a.z) < kTolerance
                 ? 1
                 : 0;
    });
    // This filter does nothing, so the contacts a test planted reach the later steps unchanged;
    // the culling and crush doubles below do the same.
    RegisterDouble(camera::kFilterStepContacts, [](int32_t, uint32_t, uint32_t) {});
    RegisterDouble(camera::kClassifyContacts,
                   [this](uint32_t, uint32_t, int32_t count, uint32_t first, int32_t limit) {
                     // The address is turned into a record index, so kBuffer + 208 is logged as 2
                     // and bounds can be checked in records.
                     classified_.push_back({count, static_cast<int32_t>((first - kBuffer) / 104),
                                            limit});
                   });
    // The push of the live contacts: their push-out vectors added.
    RegisterDouble(camera::kCombineContactMotion,
                   [this](uint32_t out, uint32_t, int32_t count, uint32_t first,
                          int32_t) -> uint32_t {
                     Vec3 sum{0, 0, 0};
                     // The walk stops at 75 whatever the count says, so an oversized count cannot
                     // add records behind the buffer to the sum.
                     for (int32_t i = 0; i < count && i < 75; ++i) {
                       const uint32_t c = first + 104 * static_cast<uint32_t>(i);
                       if (ReadU16(c + 46) == 99) continue;
                       const Vec3 p = ReadVector(c + 48);
                       sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
                     }
                     PlantVector(out, sum);
                     return 1;
                   });
    // The ground: the run's first live floor contact.
    RegisterDouble(camera::kPickGroundContact,
                   [this](uint32_t record, int32_t count, uint32_t first, uint32_t,
                          uint32_t flag) -> uint32_t {
                     // The flag byte is set to 1 even when no floor is found and 0 is returned.
                     PlantU8(flag, 1);
                     for (int32_t i = 0; i < count; ++i) {
                       const uint32_t c = first + 104 * static_cast<uint32_t>(i);
                       if (ReadU16(c + 46) != 99 && ReadFloat(c + 12) >= ReadFloat(record + 24))
                         return c;
                     }
                     return 0;
                   });
    RegisterDouble(camera::kIsGroundEdgeContact,
                   [this](uint32_t, int32_t, uint32_t, uint32_t, uint32_t) -> uint32_t {
                     return ground_edge_;
                   });
    RegisterDouble(camera::kCullRepeatedWallContacts, [](int32_t, uint32_t, uint32_t) {});
    RegisterDouble(camera::kCullContactsByGround, [](int32_t, uint32_t, uint32_t, uint32_t) {});
    RegisterDouble(camera::kDetectCrushContacts, [](uint32_t, int32_t, uint32_t) {});
    // This and the next double give neutral answers: no top flag, and the node as its own
    // ancestor.
    RegisterDouble(camera::kHasObjectTypeTopFlag, [](uint32_t) -> uint32_t { return 0; });
    RegisterDouble(camera::kFindGameObjectAncestor, [](uint32_t node) -> uint32_t { return node; });
    RegisterDouble(engine::objects::kGetNodeBehaviourFlags,
                   [this](engine::objects::component::NodeRef node) -> uint32_t {
                     // The moving node and any other node have separate flags, so a test can
                     // change one without the other.
                     return node.address() == kNode ? node_type_flags_ : pusher_type_flags_;
                   });
    RegisterDouble(engine::objects::kGetNodeModeByte,
                   [this](engine::objects::component::NodeRef) -> uint8_t { return mode_byte_; });
    // The crease slide: records the motion and the two normals, answers slide_.
    RegisterDouble(camera::kSlideAlongCrease, [this](uint32_t out, uint32_t, uint32_t motion,
                                                     uint32_t a, uint32_t b, float, uint32_t mode) {
      slides_.push_back({ReadVector(motion), ReadVector(a), ReadVector(b), mode});
      PlantVector(out, slide_);
    });
    RegisterDouble(camera::kSetTransformTranslationSum, [this](uint32_t t, uint32_t a, uint32_t b) {
      const Vec3 x = ReadVector(a), y = ReadVector(b);
      // An identity becomes kind 2, translation only, because its translation is no longer zero;
      // other kinds are kept.
      if (ReadU32(t) == 1) PlantU32(t, 2);
      PlantVector(t + 52, {x.x + y.x, x.y + y.y, x.z + y.z});
      PlantFloat(t + 64, 1.0f);
    });
    RegisterDouble(camera::kComputeVelocityFromDisplacement, [this](uint32_t r, float dt) {
      // The offsets are the translations at +52 of the current (204) and previous (120)
      // transforms. A move from x = 0 to 2 with dt = 1 stores 2 at +60.
      const Vec3 c = ReadVector(r + 256), p = ReadVector(r + 172);
      PlantVector(r + 60, {(c.x - p.x) / dt, (c.y - p.y) / dt, (c.z - p.z) / dt});
      ++velocity_updates_;
    });
    RegisterDouble(camera::kResolveMotionContacts,
                   [this](uint32_t, uint32_t, int32_t count, uint32_t contacts, float) {
                     // The contacts are logged but not resolved, so a probe test sees the count
                     // and address and nothing moves the body afterwards.
                     resolved_.push_back({count, contacts});
                   });
  }

  struct Slide {
    Vec3 motion, first, second;
    uint32_t mode;
  };
  struct Classified {
    int32_t count, first_index, limit;
  };
  struct Resolved {
    int32_t count;
    uint32_t contacts;
  };

  // Answers are taken from the front, one for each query, so their order must match the order in
  // which the move asks.
  std::deque<Answer> answers_;
  // Left as it is, this means no contacts; filling it makes every query after the queue hit the
  // same contacts.
  Answer default_answer_;  // once answers_ is used up
  std::vector<QueryCall> queries_;
  std::vector<Slide> slides_;
  std::vector<Classified> classified_;
  std::vector<Resolved> resolved_;
  Vec3 slide_{0, 0, 0};
  // This is the fixed answer of the ground-edge double; the default 0 says that the contact is not
  // a ground edge.
  uint32_t ground_edge_ = 0;
  uint32_t node_type_flags_ = 0;
  uint32_t pusher_type_flags_ = 0;
  // Every node gets this byte; a test sets it to 2 to make the query start from the record's saved
  // position.
  uint8_t mode_byte_ = 0;
  // Counting the velocity double's calls lets a test bound how often a nested move recomputes it.
  int velocity_updates_ = 0;
};

}  // namespace tavo::test::moves
