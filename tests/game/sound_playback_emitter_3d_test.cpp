// The emitter's position parameters through the listener manager, for a table of listener and
// emitter placements, against the formulas: with d = emitter position - listener position and
// s = front x top of the listener, pan = c (1 + k (d.s) / |d|), front value = c (1 + (d.f) / |d|),
// Doppler factor = (v |d| - d.vL) / (v |d| - d.vE); the centre c when |d| is 0.
#include <array>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/sound_playback_routes_fixture.h"
#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/playback/emitter/emitter_routes_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/listener_manager_api.h"
#include "sound/playback/emitter/sound_emitter_api.h"

namespace tavo::sound::test {
namespace {

using namespace tavo::sound::playback;
using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

struct Placement3D {
  Vec listener, listener_velocity, front, top;
  Vec emitter, emitter_velocity;
};

class Emitter3DTest : public RoutesTest {
 protected:
  static constexpr uint32_t kEmitter = 0x826B0000;
  static constexpr uint32_t kTemplate = 0x826B1000;
  static constexpr double kCentre = 0.5;
  static constexpr double kSlope = 0.75;
  static constexpr double kSpeed = 343.0;

  void SetUp() override {
    RoutesTest::SetUp();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x820056A8, static_cast<float>(kCentre));
    PlantFloat(0x828379CC, static_cast<float>(kSlope));
    PlantFloat(0x828377B4, static_cast<float>(kSpeed));
    PlantU8(0x828377B0, 1);  // pan and front
    PlantU8(0x828377B1, 1);  // Doppler
    PlantU8(0x828377B2, 0);  // no distance curve: the gain keeps its default
    PlantU32(0x8200B438, kSoundListenerManagerCompute.kAddress);
    RegisterDouble(framework::kGetClassInfoWithMessages1100,
                   []() { return vdk::GuestPtr<framework::SoundClassInfo>{0x826B2000}; });
    PlantU8(kTemplate + 24, 1);
    ASSERT_EQ(kSoundEmitterConstruct(kEmitter, kTemplate), kEmitter);
    const ListenerManagerPtr manager = kGetSoundListenerManager();
    listener_ = kSoundListenerCreate(SoundListenerManagerRegistry(manager));
    ASSERT_NE(listener_, 0u);
  }
  void TearDown() override {
    kSoundEmitterDestruct(kEmitter);
    RoutesTest::TearDown();
  }

  void PlantVec(uint32_t address, const Vec& v) {
    for (int i = 0; i < 3; ++i)
      PlantFloat(address + 4 * i, static_cast<float>(v[i]));
  }

  uint32_t listener_ = 0;
};

TEST_F(Emitter3DTest, PositionParametersFollowTheListenerFormulas) {
  const Vec o{0, 0, 0}, f{0, 0, 1}, t{0, 1, 0};
  const Placement3D cases[] = {
      {o, o, f, t, {10, 0, 0}, o},
      {o, o, f, t, {-10, 0, 0}, o},
      {o, o, f, t, {0, 0, 10}, {0, 0, -5}},
      {o, o, f, t, {0, 0, -10}, {0, 0, 5}},
      {o, {1, 0, 0}, f, t, {3, 4, 0}, {0, 2, 0}},
      {{5, 1, 5}, o, {1, 0, 0}, t, {5, 1, 9}, {0, 0, 30}},
      {{2, 2, 2}, o, f, t, {2, 2, 2}, {1, 1, 1}},  // coincident
  };
  int i = 0;
  for (const Placement3D& c : cases) {
    PlantVec(listener_ + 4, c.listener);
    PlantVec(listener_ + 16, c.listener_velocity);
    PlantVec(listener_ + 28, c.front);
    PlantVec(listener_ + 40, c.top);
    kSoundEmitterSetPosition(kEmitter, static_cast<float>(c.emitter[0]),
                             static_cast<float>(c.emitter[1]), static_cast<float>(c.emitter[2]));
    PlantVec(kEmitter + 24, c.emitter_velocity);
    kSoundEmitterUpdate(kEmitter);  // the cached parameters are stale now
    const uint32_t params = kSoundEmitterGet3DResult(kEmitter);
    ASSERT_EQ(params, kEmitter + 108);

    const Vec d = Minus(c.emitter, c.listener);
    const double distance = std::sqrt(Dot(d, d));
    double pan = kCentre, front = kCentre, doppler = 1.0;
    if (distance != 0.0) {
      pan = kCentre * (1 + kSlope * Dot(d, Cross(c.front, c.top)) / distance);
      front = kCentre * (1 + Dot(d, c.front) / distance);
      doppler = (kSpeed * distance - Dot(d, c.listener_velocity)) /
                (kSpeed * distance - Dot(d, c.emitter_velocity));
    }
    EXPECT_NEAR(ReadFloat(params), pan, 1e-5) << i;
    EXPECT_NEAR(ReadFloat(params + 4), doppler, 1e-5) << i;
    EXPECT_EQ(ReadFloat(params + 8), 0.0f) << i;
    EXPECT_NEAR(ReadFloat(params + 12), front, 1e-5) << i;
    ++i;
  }
}

// Left of a listener facing +z with top +y is where d.(front x top) > 0: x < 0.
TEST_F(Emitter3DTest, AnEmitterMovingFromLeftToRightPansAcross) {
  PlantVec(listener_ + 28, {0, 0, 1});
  PlantVec(listener_ + 40, {0, 1, 0});
  float last = 2.0f;
  for (int x = -20; x <= 20; x += 5) {
    kSoundEmitterSetPosition(kEmitter, static_cast<float>(x), 0.0f, 5.0f);
    kSoundEmitterUpdate(kEmitter);
    const float pan = ReadFloat(kSoundEmitterGet3DResult(kEmitter));
    EXPECT_LT(pan, last) << x;
    last = pan;
  }
}

}  // namespace
}  // namespace tavo::sound::test
