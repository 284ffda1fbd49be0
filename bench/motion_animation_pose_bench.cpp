// One animation frame of 100 objects of 40 channels each (the frame decoding, the key
// evaluation and the pose application of every channel node) against the same algorithm on
// native-endian host records: the channel entries from the state keys, the key pair of each
// channel with its fraction (the last key looping to the first), the slerp of the rotations
// (arc cosine and sines) of the rotations decoded from their packed form, and the linear steps of scale and translation, then each node's local
// transform from the normalised rotation with the translation less the turned rest offset.
// The two are checked to place every node within 1e-3 of each other before timing.
// Counters: ns per channel of each side and their ratio (guest / native).
#if __has_include("motion/animation/evaluation/channel_keys_api.h")
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/function_table.h>

#include "engine/objects/objects_pool_records.h"
#include "guest_pair_bench.h"
#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion/animation/state/state_records.h"

namespace {

namespace animation = tavo::motion::animation;
namespace objects = tavo::engine::objects;
using tavo::bench::Get;
using tavo::bench::GetF;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;

// Fills a random animation bank in guest memory together with host copies of the same values, then
// poses 100 objects on both sides at positions spread over the clip. On the host side a position
// gives a whole frame, the frame gives a key, and the key with its successor and a fraction gives
// a blended rotation and translation, from which the node position follows. The bank and its
// copies are filled in the same loops, so an index means the same on both sides. The final
// comparison needs both sides to have run.
constexpr uint32_t kObjects = 100;
constexpr uint32_t kChannels = 40;
constexpr uint32_t kFrames = 30;
constexpr uint32_t kKeysPerChannel = 3;
constexpr uint32_t kArena = 0x82400000;
constexpr uint32_t kTable = 1;

uint32_t g_next = kArena;
// Blocks start on 16-byte boundaries, so 200 bytes take 208. They are cleared because the arena is
// handed out from its start again at each entry into the benchmark and may still hold the records
// of the last one.
uint32_t Take(uint32_t bytes) {
  const uint32_t block = g_next;
  g_next = (g_next + bytes + 15u) & ~15u;
  std::memset(vdk::guest::Base() + block, 0, bytes);
  return block;
}
void Half(uint32_t a, uint16_t v) {
  vdk::guest::At<vdk::be_u16>(a) = v;
}

uint32_t BenchDesc(uint16_t id) {
  return Get(0x82BCF154) + 60u * id;
}
uint32_t BenchNear(uint32_t) {
  return 1;
}
void BenchPhase(uint32_t) {}
void BenchPop() {}

struct Quat {
  float x, y, z, w;
};
struct Vec {
  float x, y, z;
};
struct PackedQ {
  int16_t c[4];
};
// A packed rotation decoded, each component times the scale.
Quat Decode(const PackedQ& p) {
  // A packed 16384 stands for 1.0, so 8192 decodes to 0.5.
  constexpr float kScale = 1.0f / 16384.0f;
  return {p.c[0] * kScale, p.c[1] * kScale, p.c[2] * kScale, p.c[3] * kScale};
}
struct HostKey {
  uint16_t frame, flags, rotation, translation;
};
struct HostNode {
  Quat rotation, second_rotation;
  Vec translation, scale;
  float matrix[9];
  Vec position;
};

Quat Slerp(const Quat& a, const Quat& b, float t) {
  // The terms of the dot product are fused in a fixed order; another order could round
  // differently.
  float d = a.z * b.z;
  d = vdk::ppc::Fmadd(a.x, b.x, d);
  d = vdk::ppc::Fmadd(a.y, b.y, d);
  d = vdk::ppc::Fmadd(a.w, b.w, d);
  float sign = 1.0f;
  // A rotation and its negated quaternion are the same turn. A negative dot product means the
  // blend would go the long way round, so b's weight is negated through sign.
  if (d < 0.0f) {
    d = -d;
    sign = -1.0f;
  }
  float wa = 1.0f - t, wb = t * sign;
  // When the two are nearly parallel the sine nears 0 and dividing by it loses precision, so the
  // linear weights above stay in place; Host normalises the result later. Otherwise the weights
  // come from the angle: with d = 0 and t = 0.5, theta is a quarter turn and both weights are
  // sin(45 degrees), about 0.7071.
  if (0.9999f > d) {
    const float theta = vdk::crt::Acosf(d);
    const float sigma = vdk::crt::Sinf(theta);
    if (sigma != 0.0f) {
      const float k = 1.0f / sigma;
      const float tt = t * theta;
      wa = vdk::crt::Sinf(theta - tt) * k;
      wb = vdk::crt::Sinf(tt) * k * sign;
    }
  }
  return {vdk::ppc::Fmadd(wa, a.x, wb * b.x), vdk::ppc::Fmadd(wa, a.y, wb * b.y),
          vdk::ppc::Fmadd(wa, a.z, wb * b.z), vdk::ppc::Fmadd(wa, a.w, wb * b.w)};
}
float Lerp(float a, float b, float t) {
  return vdk::ppc::Fmadd(b - a, t, a);
}

struct PoseData {
  // Host copies of the bank.
  std::vector<PackedQ> quats;
  std::vector<Vec> vectors;
  std::vector<HostKey> keys;
  std::vector<uint32_t> frame_keys;
  std::vector<uint16_t> entries;
  std::vector<HostNode> host_nodes;
  float positions[kObjects];
  uint32_t clip = 0, object_nodes[kObjects] = {}, locals[kObjects] = {};

  PoseData() {
    std::mt19937 rng(49);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The identity and 120 key rotations make 121. The unit scale, and one rest offset with three
    // key translations for each channel, make 161.
    const uint32_t quat_count = kChannels * kKeysPerChannel + 1;
    const uint32_t vector_count = kChannels * (kKeysPerChannel + 1) + 1;
    const uint32_t key_count = kChannels * kKeysPerChannel;
    const uint32_t capacities[13] = {1,         vector_count, quat_count, 1, 1, kFrames, kChannels,
                                     kChannels, kChannels * kFrames, key_count, 1, 1, 1};
    uint32_t arrays[13];
    *objects::kCurrentElementTable = kTable;
    for (uint32_t k = 0; k < 13; ++k) {
      arrays[k] = Take(capacities[k] * objects::kElementSizes[k]);
      // The bases are stored in reverse: kind 0 at offset 48 and kind 12 at offset 0.
      Put(objects::kElementArrayBases + 4 * (12 - k), arrays[k]);
      // The pool entries lie table after table, thirteen to each, so table 1 uses entries 13 to
      // 25.
      objects::kElementPoolTable[static_cast<int32_t>(kTable * 13 + k)].capacity = capacities[k];
    }
    const uint32_t desc = arrays[0];
    Half(desc + 0, 30);
    Half(desc + 14, kChannels);
    Half(desc + 16, kFrames);
    Half(desc + 30, kFrames);
    // Q0 the identity, V0 the unit scale; state key 0 of value 3.
    Half(arrays[2] + 6, 16384);
    quats.push_back({{0, 0, 0, 16384}});
    PutF(arrays[1], 1.0f), PutF(arrays[1] + 4, 1.0f), PutF(arrays[1] + 8, 1.0f);
    vectors.push_back({1, 1, 1});
    Half(arrays[4] + 2, 3);
    for (uint32_t n = 0; n < kFrames; ++n) {
      Half(arrays[5] + 14 * n, 0xFFFF);
      Half(arrays[5] + 14 * n + 2, 0xFFFF);
    }
    for (uint32_t c = 0; c < kChannels; ++c) {
      const uint32_t ch = arrays[6] + 16 * c;
      // Taken before the push, so it is 1 + 4 * c. A channel's rest offset is followed by its
      // three key translations: channel 1 has 5, then 6 to 8. Host works the index out with the
      // same formula, so the order of the pushes must not change.
      const uint16_t rest = static_cast<uint16_t>(vectors.size());
      const Vec r{unit(rng), unit(rng), unit(rng)};
      vectors.push_back(r);
      Half(ch, kKeysPerChannel);
      Half(ch + 2, static_cast<uint16_t>(c));
      Half(ch + 4, rest);
      Half(ch + 6, static_cast<uint16_t>(c));
      Put(ch + 8, c * kFrames);
      Put(ch + 12, c * kKeysPerChannel);
      for (uint32_t k = 0; k < kKeysPerChannel; ++k) {
        const uint32_t index = c * kKeysPerChannel + k;
        Quat q{unit(rng), unit(rng), unit(rng), unit(rng)};
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // The cast drops the fraction, so a component can lose almost 1/16384 and the decoded
        // rotation is not exactly of unit length.
        const int16_t packed[4] = {static_cast<int16_t>(q.x / n * 16384.0f),
                                   static_cast<int16_t>(q.y / n * 16384.0f),
                                   static_cast<int16_t>(q.z / n * 16384.0f),
                                   static_cast<int16_t>(q.w / n * 16384.0f)};
        const uint16_t qi = static_cast<uint16_t>(quats.size());
        for (int j = 0; j < 4; ++j)
          Half(arrays[2] + 8 * qi + 2 * j, static_cast<uint16_t>(packed[j]));
        quats.push_back({{packed[0], packed[1], packed[2], packed[3]}});
        const uint16_t vi = static_cast<uint16_t>(vectors.size());
        const Vec v{10 * unit(rng), 10 * unit(rng), 10 * unit(rng)};
        vectors.push_back(v);
        // Bit 0x80 marks the channel's last key, which Host pairs with the first one instead of
        // the next.
        const uint16_t flags = k + 1 == kKeysPerChannel ? 0x0280 : 0;
        // The halves of the key that are not written here stay 0, because Take cleared the block.
        const uint32_t key = arrays[9] + 14 * index;
        Half(key, static_cast<uint16_t>(10 * k));
        Half(key + 2, flags);
        Half(key + 4, qi);
        Half(key + 10, vi);
        keys.push_back({static_cast<uint16_t>(10 * k), flags, qi, vi});
      }
      for (uint32_t n = 0; n < kFrames; ++n) {
        // The keys lie at frames 0, 10 and 20, and a frame maps to the latest key at or before it.
        // Frame 17 of channel 2 gives key 2 * 3 + 1 = 7.
        const uint32_t key = c * kKeysPerChannel + n / 10;
        Put(arrays[8] + 4 * (c * kFrames + n), key);
        frame_keys.push_back(key);
      }
    }
    for (uint32_t i = 0; i < vectors.size(); ++i) {
      PutF(arrays[1] + 12 * i, vectors[i].x);
      PutF(arrays[1] + 12 * i + 4, vectors[i].y);
      PutF(arrays[1] + 12 * i + 8, vectors[i].z);
    }
    clip = Take(96);
    Half(clip + 80, kFrames);
    vdk::guest::At<uint8_t>(clip + 83) = kChannels;
    for (uint32_t o = 0; o < kObjects; ++o) {
      // Positions stay below 29, so the whole frame is at most 28 and the lookup by frame stays in
      // range. Objects 54 to 77 land at frame 20 or later, which exercises the looping key pair as
      // well.
      positions[o] = std::fmod(0.37f * static_cast<float>(o) + 0.25f, 29.0f);
      const uint32_t node = Take(128), object = Take(16), state = Take(200);
      const uint32_t nodes = Take(140 * kChannels);
      Put(node, 2);
      Put(node + 4, object);
      Put(object, state);
      Put(state + 148, nodes);
      Put(state + 152, kChannels);
      // Six bytes per channel, the size of the three 16-bit values that Host writes for a channel
      // entry.
      Put(state + 160, Take(6 * kChannels));
      // The transforms of one object lie in a single block, 84 bytes each, so Same can reach
      // channel c directly without going through the scene nodes.
      locals[o] = Take(84 * kChannels);
      for (uint32_t c = 0; c < kChannels; ++c) {
        const uint32_t scene = Take(128);
        Put(nodes + 140 * c, scene);
        Put(scene + 32, locals[o] + 84 * c);
      }
      object_nodes[o] = node;
    }
    // This buffer serves one object at a time and is overwritten by the next, while host_nodes
    // keeps the results of all objects for Same.
    entries.resize(3 * kChannels);
    host_nodes.resize(kObjects * kChannels);
  }

  // The order of the three calls matters. The evaluation takes the sample that the decoding
  // filled, and the last call gets neither the sample nor the channel array, so it has to find the
  // evaluated channels through the object's node.
  void Guest() {
    const auto c = vdk::GuestPtr<animation::AnimationClip>(clip);
    for (uint32_t o = 0; o < kObjects; ++o) {
      const uint32_t node = object_nodes[o];
      const uint32_t state = Get(Get(node + 4));
      const auto sample = vdk::GuestPtr<animation::FrameSample>(state + 160);
      Put(state + 160 + 28, 0);  // decode every frame
      const float p = positions[o];
      animation::kDecodeFrameSample(node, sample, c, static_cast<uint32_t>(p));
      animation::kEvaluateClipChannels(node, sample, c, 0, 0, Get(state + 148), p);
      animation::kApplyClipChannelNodes(node, c, p);
    }
  }

  void Host() {
    for (uint32_t o = 0; o < kObjects; ++o) {
      const float p = positions[o];
      const uint32_t frame = static_cast<uint32_t>(p);
      for (uint32_t c = 0; c < kChannels; ++c) {  // the channel entries
        // The 3 is the value planted in state key 0; shifted up with the low bit set it gives 7.
        entries[3 * c] = static_cast<uint16_t>(3 << 1 | 1);
        entries[3 * c + 1] = static_cast<uint16_t>(c);
        entries[3 * c + 2] = 0;
      }
      for (uint32_t c = 0; c < kChannels; ++c) {
        HostNode& n = host_nodes[o * kChannels + c];
        const uint32_t ki = frame_keys[c * kFrames + frame];
        const HostKey& key = keys[ki];
        const HostKey* next = &keys[ki + 1];
        float t;
        if ((key.flags & 0x80) == 0) {
          // Position 3.95 lies between the keys at 0 and 10, which gives t = 0.395.
          t = (p - key.frame) / static_cast<float>(next->frame - key.frame);
        } else {
          next = &keys[frame_keys[c * kFrames]];
          // The first key is taken to lie one clip length later. From the key at 20, position 25
          // gives (25 - 20) / (0 + 30 - 20) = 0.5.
          t = (p - key.frame) / static_cast<float>(next->frame + (kFrames - key.frame));
        }
        n.rotation = Slerp(Decode(quats[key.rotation]), Decode(quats[next->rotation]), t);
        n.second_rotation = Slerp(Decode(quats[0]), Decode(quats[0]), t);
        const Vec& a = vectors[key.translation];
        const Vec& b = vectors[next->translation];
        const Vec& rest = vectors[1 + c * (kKeysPerChannel + 1)];
        n.translation = {Lerp(a.x, b.x, t) + rest.x, Lerp(a.y, b.y, t) + rest.y,
                         Lerp(a.z, b.z, t) + rest.z};
        n.scale = {Lerp(1, 1, t), Lerp(1, 1, t), Lerp(1, 1, t)};
      }
      for (uint32_t c = 0; c < kChannels; ++c) {
        HostNode& n = host_nodes[o * kChannels + c];
        const Quat& q = n.rotation;
        // The matrix terms below hold only for a unit quaternion. Packing and the linear branch of
        // Slerp both leave the length slightly off, so it is divided out first.
        float norm = q.y * q.y;
        norm = vdk::ppc::Fmadd(q.x, q.x, norm);
        norm = vdk::ppc::Fmadd(q.z, q.z, norm);
        norm = vdk::ppc::Fmadd(q.w, q.w, norm);
        const float u = 1.0f / std::sqrt(norm);
        const float x = q.x * u, y = q.y * u, z = q.z * u, w = q.w * u;
        const float x2 = x * 2, y2 = y * 2, z2 = z * 2;
        const float xx = x * x2, yy = y * y2, zz = z * z2, xy = x * y2, xz = x * z2,
                    yz = y * z2, wx = w * x2, wy = w * y2, wz = w * z2;
        float* m = n.matrix;
        m[0] = 1 - (yy + zz), m[1] = xy - wz, m[2] = xz + wy;
        m[3] = xy + wz, m[4] = 1 - (xx + zz), m[5] = yz - wx;
        m[6] = xz - wy, m[7] = yz + wx, m[8] = 1 - (xx + yy);
        const Vec& r = vectors[1 + c * (kKeysPerChannel + 1)];
        // The rest offset was added to the translation above, and its turned form is taken off
        // here, so the node turns about the rest point. Without rotation the two cancel. With a
        // quarter turn about z (z = w = 0.7071), a rest offset of (1, 0, 0) turns into (0, -1, 0),
        // and the position is the blended key translation plus (1, 1, 0).
        const float dx = r.x * m[0] + r.y * m[3] + r.z * m[6];
        const float dy = r.x * m[1] + r.y * m[4] + r.z * m[7];
        const float dz = r.x * m[2] + r.y * m[5] + r.z * m[8];
        n.position = {vdk::ppc::Fmadd(1.0f, n.translation.x, 0.0f) - dx,
                      vdk::ppc::Fmadd(1.0f, n.translation.y, 0.0f) - dy,
                      vdk::ppc::Fmadd(1.0f, n.translation.z, 0.0f) - dz};
      }
    }
  }

  bool Same() const {
    for (uint32_t o = 0; o < kObjects; ++o)
      for (uint32_t c = 0; c < kChannels; ++c) {
        // Positions alone are compared, against the translation at offset 52 of the guest
        // transform: 4 bytes of kind and twelve floats come before it. A wrong rotation still
        // shows, because the turned rest offset is part of the position.
        const Vec& h = host_nodes[o * kChannels + c].position;
        const uint32_t l = locals[o] + 84 * c;
        if (std::fabs(GetF(l + 52) - h.x) > 1e-3f || std::fabs(GetF(l + 56) - h.y) > 1e-3f ||
            std::fabs(GetF(l + 60) - h.z) > 1e-3f)
          return false;
      }
    return true;
  }
};

void BM_AnimationPoseFrameGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  // One object takes 14,672 bytes of the arena, so the hundred take about 1.47 million of the 4 MB
  // committed here. Larger counts need a larger commit.
  vdk::memory::GuestMemory::Active()->Commit(kArena, 0x00400000);
  g_next = kArena;
  PutF(0x82005390, 0.0f);
  PutF(0x82005388, 1.0f);
  PutF(0x82005DBC, -1.0f);
  PutF(0x8200538C, 2.0f);
  // Has to equal the scale in Decode, or the two sides would unpack different rotations.
  PutF(0x82009F18, 1.0f / 16384.0f);
  PutF(0x82009F08, 0.25f);
  PutF(0x82009450, 1.0e-4f);
  struct Bound {
    uint32_t address;
    vdk::GuestFunction fn;
  };
  const Bound doubles[] = {{0x8213BC50, vdk::guest::HostFunction<&BenchDesc>()},
                           {0x82118BB0, vdk::guest::HostFunction<&BenchNear>()},
                           {0x82103F50, vdk::guest::HostFunction<&BenchPhase>()},
                           {0x82103440, vdk::guest::HostFunction<&BenchPop>()}};
  vdk::GuestFunction saved[4];
  for (uint32_t i = 0; i < 4; ++i) {
    saved[i] = vdk::runtime::ReadFunctionTable(env.base(), doubles[i].address);
    vdk::runtime::WriteFunctionTable(env.base(), doubles[i].address, doubles[i].fn);
  }
  {
    PoseData d;
    TimePair(
        state, kObjects * kChannels,
        [&] {
          d.Host();
          benchmark::ClobberMemory();
        },
        [&] {
          d.Guest();
          benchmark::ClobberMemory();
        },
        "native_ns", "guest_ns");
    // Looks at what the last timed pass of each side left; a mismatch turns the result into an
    // error.
    if (!d.Same()) state.SkipWithError("the native baseline computed something else");
  }
  for (uint32_t i = 0; i < 4; ++i)
    vdk::runtime::WriteFunctionTable(env.base(), doubles[i].address, saved[i]);
}
BENCHMARK(BM_AnimationPoseFrameGuestVsNative);

}  // namespace
#endif
