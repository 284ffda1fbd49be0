// What the effect-kind fuzz targets share: guest words by address, the input read as bytes,
// words and floats, the instance search's stand-in, guard words around the areas the kinds may
// write, and other heap objects allocated and freed between the calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>

#include "effects/classes/heap/heap_api.h"
#include "fuzz_target.h"

namespace tavo::fuzz::effect_kinds {

inline void Put32(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}
inline uint32_t Get32(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}
inline void PutFloat(uint32_t address, float value) {
  vdk::guest::At<vdk::be_f32>(address) = value;
}

// The input, read from the front; past its end every byte is 0.
class Input {
 public:
  Input() = default;
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool More() const { return at_ < size_; }
  size_t Used() const { return at_; }  // bytes read so far (never more than the size)
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Four bytes, the first the most significant.
  uint32_t Word() {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k)
      w = (w << 8) | Byte();
    return w;
  }
  // A word's bits as a float (NaN and infinities included).
  float Real() {
    const uint32_t w = Word();
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t at_ = 0;
};

// The instance search's stand-in answers the record the target last chose (0: none).
inline uint32_t g_found_instance = 0;
inline uint32_t FindInstance(uint32_t) {
  return g_found_instance;
}

inline constexpr uint32_t kGuard = 0xC0FFEE52;

inline void PlantGuards(const uint32_t* guards, size_t count) {
  for (size_t k = 0; k < count; ++k)
    Put32(guards[k], kGuard);
}
inline void CheckGuards(const uint32_t* guards, size_t count) {
  for (size_t k = 0; k < count; ++k)
    FuzzCheck(Get32(guards[k]) == kGuard, "nothing outside the records and the heap is written");
}

inline void CheckEffectHeapInvariant() {
  FuzzCheck(tavo::effects::classes::CheckEffectHeap().empty(),
            "the heap's invariant holds after every call");
}

// Other objects of the effect heap, allocated and freed between the kinds' calls.
class OtherObjects {
 public:
  void Clear() { handles_.clear(); }
  bool Empty() const { return handles_.empty(); }
  // Allocates an object of (the input's next byte) * 8 bytes.
  void Alloc(Input& in) {
    const uint32_t handle = tavo::effects::classes::kAllocEffectObject(in.Byte() * 8u);
    if (handle != 0) handles_.push_back(handle);
  }
  // Frees the one the input's next byte picks (nothing is read when there is none).
  void FreeOne(Input& in) {
    if (handles_.empty()) return;
    const size_t pick = in.Byte() % handles_.size();
    tavo::effects::classes::kFreeEffectObject(handles_[pick]);
    handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(pick));
  }

 private:
  std::vector<uint32_t> handles_;
};

}  // namespace tavo::fuzz::effect_kinds
