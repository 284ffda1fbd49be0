// The per-instance light selection on native-endian host records, the baseline of the render
// context's benchmarks: the light record in the guest's layout (so that both sides touch the
// same bytes), a stack of pointers to lights with a reach byte per slot, the instance sphere from
// the mesh's sphere under the instance transform, and the selection itself with the same
// single-precision rounding as the guest code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <vdk/ppc/fpu.h>

namespace tavo::bench::host_lights {

// A transform (84 bytes): its kind, the row-major matrix, the kind's scale factors.
struct HostTransform {
  uint32_t kind;
  float m[16];
  float extra[4];
};
static_assert(sizeof(HostTransform) == 84);

// The light record (272 bytes) with the fields the selection reads at the guest's offsets.
struct HostLight {
  uint8_t enabled;
  uint8_t unused_1[7];
  uint16_t kind;
  uint8_t unused_10[2];
  float outer_range;
  float unused_16[8];
  HostTransform transform;  // +48, row 3 the position
  uint8_t unused_132[24];
  float colour[4];  // +156
  float secondary_value;
  uint8_t subtree_mark;  // +176
  uint8_t list_flags, ignore_normals;
  uint8_t channel_mode;  // +179
  uint8_t unused_180[92];
};
static_assert(sizeof(HostLight) == 272);
static_assert(offsetof(HostLight, transform) == 48 && offsetof(HostLight, colour) == 156);
static_assert(offsetof(HostLight, subtree_mark) == 176 && offsetof(HostLight, channel_mode) == 179);

// An instance's light list, as the draw lists keep it.
struct HostLightList {
  uint8_t count;
  const HostLight* lights[8];
  uint32_t ambient;
  float alpha;
  uint32_t draw_flags, previous_count, previous_ambient;
};

// The stacked lights and their reach bytes.
struct HostLightStack {
  std::array<const HostLight*, 50> slots{};
  std::array<uint8_t, 50> reach{};
  int32_t depth = 0;
};

// The instance's sphere and the ambient sum, as the render context holds them.
struct HostInstance {
  float centre[3];
  float radius;
  float ambient[4];
};

inline float SquaredDistance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return vdk::ppc::Fmadd(dz, dz, vdk::ppc::Fmadd(dy, dy, dx * dx));
}

// The point under the transform by its kind (identity, translation, the scaled kinds; the
// benchmarks place their instances with translations and scales only).
inline void TransformPoint(float out[3], const HostTransform& t, const float p[3]) {
  switch (t.kind) {
    case 1:
      for (int k = 0; k < 3; ++k)
        out[k] = p[k];
      return;
    case 2:
      for (int k = 0; k < 3; ++k)
        out[k] = p[k] + t.m[12 + k];
      return;
    default:
      for (int k = 0; k < 3; ++k) {
        const float scaled = t.extra[k] * p[k];
        out[k] = scaled + t.m[12 + k];
      }
      return;
  }
}

// The largest axis scale of the transform by its kind.
inline float MaxScale(const HostTransform& t) {
  switch (t.kind) {
    case 4:
    case 7: {
      const float a = t.extra[0] > t.extra[1] ? t.extra[0] : t.extra[1];
      return a > t.extra[2] ? a : t.extra[2];
    }
    case 3:
    case 6:
      return t.extra[0];
    default:
      return 1.0f;
  }
}

inline uint32_t ColourByte(float c) {
  const float v = c < 1.0f ? c : 1.0f;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(v * 255.0f)) & 0xFF;
}

// Fills the (opened) list with the first eight distinct reaching lights of the first count
// slots and, when an ambient light was seen, its packed ambient word.
inline void SelectLights(const HostLightStack& stack, int32_t count, const float mesh_centre[3],
                         float mesh_radius, const HostTransform& t, HostInstance& instance,
                         HostLightList& list) {
  TransformPoint(instance.centre, t, mesh_centre);
  instance.radius = mesh_radius * MaxScale(t);
  float acc[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const auto add = [&list](const HostLight* l) {
    if (list.count >= 8) return;
    for (uint32_t i = 0; i < list.count; ++i)
      if (list.lights[i] == l) return;
    list.lights[list.count] = l;
    list.count = static_cast<uint8_t>(list.count + 1);
  };
  const float radius = instance.radius;
  const auto distance = [&instance](const HostLight& l) {
    return static_cast<float>(
        vdk::ppc::SquareRootSingle(SquaredDistance(&l.transform.m[12], instance.centre)));
  };
  bool saw_ambient = false;
  const int32_t n = count < 50 ? count : 50;
  for (int32_t i = 0; i < n; ++i) {
    const HostLight& l = *stack.slots[static_cast<size_t>(i)];
    if (l.enabled == 0 || l.subtree_mark == 0 || stack.reach[static_cast<size_t>(i)] == 0) continue;
    switch (l.kind) {
      case 1:
        add(&l);
        break;
      case 2:
      case 7:
        if (radius == 0.0f || !(distance(l) - radius > l.outer_range)) add(&l);
        break;
      case 3:
        if (radius == 0.0f || distance(l) < l.outer_range + radius) add(&l);
        break;
      case 4:
        saw_ambient = true;
        if (l.channel_mode == 0 || l.channel_mode == 1) acc[3] = acc[3] + l.colour[3];
        if (l.channel_mode == 0 || l.channel_mode == 2)
          for (int c = 0; c < 3; ++c)
            acc[c] = acc[c] + l.colour[c];
        break;
      default:
        break;
    }
  }
  for (int c = 0; c < 4; ++c)
    instance.ambient[c] = acc[c];
  if (saw_ambient)
    list.ambient =
        0xFF000000u | ColourByte(acc[0]) << 16 | ColourByte(acc[1]) << 8 | ColourByte(acc[2]);
}

}  // namespace tavo::bench::host_lights
