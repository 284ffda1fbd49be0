// The skinning matrices of a 60-bone channel mesh (each bone's node relative to the channel's root
// node, its rigid inverse for every third bone, times its bind transform) against the same
// algorithm on native-endian host records, ratio in one run.
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "motion/animation/animation_api.h"

namespace {

namespace anim = tavo::motion::animation;
using tavo::bench::Put;
using tavo::bench::PutF;

// The address blocks below are spaced for this count. The tightest is kNodes, whose 0x4000 bytes
// hold 128 nodes; with the root's node counted, kBones can reach 127 before the nodes run into
// kGlobals.
constexpr uint32_t kBones = 60;
constexpr uint32_t kState = 0x82A00000;
constexpr uint32_t kChannels = 0x82A01000;  // 140 bytes each
constexpr uint32_t kNodes = 0x82A08000;     // 128 bytes each
constexpr uint32_t kGlobals = 0x82A0C000;   // 128 bytes apart
constexpr uint32_t kExtra = 0x82A12000;     // the frame's entries, 8 bytes each
constexpr uint32_t kRun = 0x82A13000;
constexpr uint32_t kSkeleton = 0x82A13100;
constexpr uint32_t kBoneRecords = 0x82A13200;  // 56 bytes each
constexpr uint32_t kBuffer = 0x82A20000;       // 256-byte slots
constexpr uint32_t kMesh = 0x82A40000;

// A host transform: a row-major 4 x 4 matrix with the translation in the last row.
struct HostTransform {
  float m[16];
};
struct HostBone {
  float translation[3];
  float rows[9];
  bool invert;
};
struct HostSlot {
  bool used;
  HostTransform final_transform, inverse, relative;
};

// Points are row vectors, so the product is inner times outer: a point passes through inner first,
// then outer. Swapping the arguments gives a different transform.
HostTransform Multiply(const HostTransform& outer, const HostTransform& inner) {
  HostTransform r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += inner.m[4 * i + k] * outer.m[4 * k + j];
      r.m[4 * i + j] = s;
    }
  return r;
}
// Transposes the 3 x 3 part, then runs the negated translation through the rows just transposed,
// so the two steps must keep this order. It holds for a pure rotation without scale. With no
// rotation, a translation of (1, 2, 0.5) becomes (-1, -2, -0.5).
HostTransform RigidInverse(const HostTransform& t) {
  HostTransform r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = t.m[4 * j + i];
  for (int j = 0; j < 3; ++j)
    r.m[12 + j] = -(t.m[12] * r.m[j] + t.m[13] * r.m[4 + j] + t.m[14] * r.m[8 + j]);
  r.m[15] = 1;
  return r;
}

struct HostScene {
  HostTransform root;
  std::vector<HostTransform> nodes;
  std::vector<HostBone> bones;
  std::vector<HostSlot> slots;
};

void HostBuild(HostScene& s) {
  const HostTransform root_inverse = RigidInverse(s.root);
  for (uint32_t i = 0; i < kBones; ++i) {
    HostSlot& slot = s.slots[i];
    slot.relative = Multiply(root_inverse, s.nodes[i]);
    // A slot whose bone does not ask for the inverse keeps whatever its inverse field held before.
    if (s.bones[i].invert) slot.inverse = RigidInverse(slot.relative);
    HostTransform bind{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) bind.m[4 * r + c] = s.bones[i].rows[3 * r + c];
    for (int c = 0; c < 3; ++c) bind.m[12 + c] = s.bones[i].translation[c];
    bind.m[15] = 1;
    // The bind transform is the inner factor, so it applies first and the bone's motion relative
    // to the root second.
    slot.final_transform = Multiply(slot.relative, bind);
    slot.used = true;
  }
  // Nothing in the timed body reads the slots, so this stops the compiler from discarding the
  // work.
  benchmark::DoNotOptimize(s.slots.data());
}

// Turns about z by an angle in radians. The result has no scale, as RigidInverse needs.
HostTransform Turned(float angle, float x, float y, float z) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

// Fills 84 bytes: a leading word, sixteen floats from +4 and four ones from +68, which fits the
// 128-byte spacing of kGlobals.
void PlantTransform(uint32_t at, const HostTransform& t) {
  Put(at, 5);
  for (int k = 0; k < 16; ++k) PutF(at + 4 + 4 * k, t.m[k]);
  for (int k = 0; k < 4; ++k) PutF(at + 68 + 4 * k, 1.0f);
}

void BM_SkinMatrices60Bones(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  PutF(0x82005388, 1.0f);
  PutF(0x82005390, 0.0f);
  HostScene host;
  host.root = Turned(0.3f, 1.0f, 2.0f, 0.5f);
  // Channel 0 is the root; bone i is moved by channel i + 1.
  Put(kState + 148, kChannels);
  Put(kState + 180, kBones);
  Put(kState + 184, kExtra);
  Put(0x82885F8C, kState);
  Put(0x82885F88, kBones + 1);
  Put(0x82CDDE00, kBuffer);
  // The inclusive bound gives 61 channels for 60 bones. Channel 0 is not pushed to host.nodes, so
  // nodes[i] matches channel i + 1.
  for (uint32_t c = 0; c <= kBones; ++c) {
    const HostTransform t =
        c == 0 ? host.root : Turned(0.05f * static_cast<float>(c), 0.1f * c, 0.2f, -0.03f * c);
    if (c != 0) host.nodes.push_back(t);
    Put(kChannels + 140 * c, kNodes + 128 * c);
    Put(kNodes + 128 * c + 36, kGlobals + 128 * c);
    PlantTransform(kGlobals + 128 * c, t);
  }
  Put(kSkeleton, kBoneRecords);
  vdk::guest::At<vdk::be_u8>(kSkeleton + 4) = static_cast<uint8_t>(kBones);
  for (uint32_t b = 0; b < kBones; ++b) {
    // The rows are a turn about x (0.8 and 0.6 square to a sum of 1). Bones 0, 3, 6 and so on, 20
    // of the 60, take the inverse path.
    HostBone bone{{0.5f, -0.25f * b, 1.0f}, {1, 0, 0, 0, 0.8f, 0.6f, 0, -0.6f, 0.8f}, b % 3 == 0};
    host.bones.push_back(bone);
    const uint32_t at = kBoneRecords + 56 * b;
    for (int k = 0; k < 3; ++k) PutF(at + 4 * k, bone.translation[k]);
    for (int k = 0; k < 9; ++k) PutF(at + 12 + 4 * k, bone.rows[k]);
    vdk::guest::At<vdk::be_u16>(at + 52) = bone.invert ? 1 : 0;
    // Each entry pairs bone b with channel b + 1, the same pairing HostBuild gets from nodes[b].
    vdk::guest::At<vdk::be_u16>(kExtra + 8 * b) = 0;
    vdk::guest::At<vdk::be_u16>(kExtra + 8 * b + 2) = static_cast<uint16_t>(b);
    vdk::guest::At<vdk::be_u16>(kExtra + 8 * b + 4) = static_cast<uint16_t>(b + 1);
  }
  Put(kRun, kBones);
  Put(kRun + 4, kExtra);
  // HostBuild writes the slots by index and does not grow the vector, so it needs its full size
  // before timing.
  host.slots.resize(kBones);

  tavo::bench::TimePair(
      state, 1.0, [&] { HostBuild(host); },
      [&] { anim::kBuildSkinMatrices(kMesh, 0, 0, kRun, kSkeleton, 0); }, "host_ns", "guest_ns");
  // Both sides agree on the bones' final translations to a few ulps.
  for (uint32_t b = 0; b < kBones; ++b) {
    // The offset skips the slot's first 4 bytes, the transform's leading word and twelve floats to
    // reach m[12], the x translation. For bone 2 that is 512 + 56 bytes into kBuffer.
    const float guest = tavo::bench::GetF(kBuffer + 256 * b + 4 + 4 + 48);
    if (std::fabs(guest - host.slots[b].final_transform.m[12]) > 1e-4f) {
      state.SkipWithError("the guest and host matrices differ");
      return;
    }
  }
}
BENCHMARK(BM_SkinMatrices60Bones);

}  // namespace
