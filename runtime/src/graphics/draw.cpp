// The draw-time flush and the recorded draws. The flush reads from the device record what the
// pending bits mark (shader constant groups, render-state pairs, fetch constants with the rows of
// sampler states their setter changed), settles it into the bound state, logs the constant registers whose values
// changed and clears the bits. A draw then records the words of the bound state that changed
// since the last recorded draw (the words the bindings and the flush marked are compared with the
// recorded ones), and hashes of the vertex and index bytes it reads, each
// range bounded by its buffer.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include <immintrin.h>

#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/draw_hashes.h>
#include <vdkruntime/graphics/resource.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

constexpr uint32_t kLastPrimitive = 13;
// Draws from caller memory read at most this many bytes of vertices or indices.
constexpr uint64_t kMaxMemoryDrawBytes = 64u << 20;

// Calls fn(group) for every set bit of a pending mask, group 0 (bit 63) first.
template <typename Fn>
void ForEachPending(uint64_t mask, Fn&& fn) {
  while (mask != 0) {
    const auto group = static_cast<uint32_t>(std::countl_zero(mask));
    mask &= ~PendingBit(group);
    fn(group);
  }
}

// Word indexes of the settled parts of the bound state.
constexpr uint32_t kRenderStateWord = offsetof(BoundState, render_states) / 4;
constexpr uint32_t kFetchWord = offsetof(BoundState, fetch) / 4;
constexpr uint32_t kSamplerStateWord = offsetof(BoundState, sampler_states) / 4;

// Takes `count` (at most 32) consecutive words from the record into the bound state from word
// `word` on, marking those that differ from the recorded ones; four words at a time (swapped to
// host order by a shuffle), a pair at once, the rest one by one.
template <uint32_t kMaxCount>
inline void Settle(HostDevice& host, uint32_t word, uint32_t count, const be_u32* values) {
  static_assert(kMaxCount <= 32);
  auto* bound = reinterpret_cast<uint8_t*>(&host.bound) + 4 * size_t{word};
  const auto* recorded = reinterpret_cast<const uint8_t*>(&host.recorded) + 4 * size_t{word};
  uint64_t differ = 0;
  uint32_t i = 0;
  const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  for (; i + 4 <= kMaxCount && i + 4 <= count; i += 4) {
    const __m128i now =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)), swap);
    const __m128i then = _mm_loadu_si128(reinterpret_cast<const __m128i*>(recorded + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bound + 4 * i), now);
    const auto same =
        static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, then))));
    differ |= uint64_t{~same & 0xFu} << i;
  }
  if (kMaxCount % 4 >= 2 && i + 2 <= count) {
    // A pair by one 8-byte load: a 64-bit swap and a rotate put both words in host order.
    uint64_t raw;
    uint64_t then;
    std::memcpy(&raw, values + i, 8);
    std::memcpy(&then, recorded + 4 * i, 8);
    const uint64_t now = std::rotl(__builtin_bswap64(raw), 32);
    std::memcpy(bound + 4 * i, &now, 8);
    const uint64_t changed = now ^ then;
    differ |= (uint64_t{static_cast<uint32_t>(changed) != 0} | uint64_t{(changed >> 32) != 0} << 1)
              << i;
    i += 2;
  }
  for (; i < kMaxCount && i < count; ++i) {
    const uint32_t value = values[i];
    uint32_t then;
    std::memcpy(&then, recorded + 4 * i, 4);
    std::memcpy(bound + 4 * i, &value, 4);
    differ |= uint64_t{value != then} << i;
  }
  if (differ == 0) return;
  const uint32_t shift = word % 64;
  MarkWords(host, word / 64, differ << shift);
  if (shift + count > 64) MarkWords(host, word / 64 + 1, differ >> (64 - shift));
}

// A register of the record in host byte order.
inline std::array<uint32_t, 4> HostRegister(const ShaderConstant& reg) {
  std::array<uint32_t, 4> words;
  std::memcpy(words.data(), &reg, sizeof(words));
  for (uint32_t& word : words)
    word = __builtin_bswap32(word);
  return words;
}

// True when the 64 bytes of two groups of four registers agree (two 32-byte compares; bitwise, so
// any bit pattern compares as it is).
inline bool SameGroup(const ShaderConstant* a, const ShaderConstant* b) {
  const auto* x = reinterpret_cast<const float*>(a);
  const auto* y = reinterpret_cast<const float*>(b);
  const __m256 low = _mm256_xor_ps(_mm256_loadu_ps(x), _mm256_loadu_ps(y));
  const __m256 high = _mm256_xor_ps(_mm256_loadu_ps(x + 8), _mm256_loadu_ps(y + 8));
  const __m256i differ = _mm256_castps_si256(_mm256_or_ps(low, high));
  return _mm256_testz_si256(differ, differ) != 0;
}

bool IsFresh(const FrameLog& log) {
  return log.draws.empty() && log.uploads.empty();
}

// A log with nothing for its draws yet starts from the record's constants as they are (pending
// ones included: the next draw reads them).
void TakeConstantBase(HostDevice& host, const DeviceRecord& record) {
  std::memcpy(host.constants_seen[0].data(), record.vertex_constants,
              sizeof(record.vertex_constants));
  std::memcpy(host.constants_seen[1].data(), record.pixel_constants,
              sizeof(record.pixel_constants));
  for (size_t bank = 0; bank < 2; ++bank) {
    for (uint32_t r = 0; r < kShaderConstantRegisters; ++r)
      host.log.base_constants[bank][r] = HostRegister(host.constants_seen[bank][r]);
  }
  host.constants_stale = false;
}

// Logs the registers of the pending groups whose values differ from what the log holds, as
// runs of consecutive registers.
void UploadConstants(HostDevice& host, const ShaderConstant* registers, uint64_t mask,
                     ShaderBank bank) {
  FrameLog& log = host.log;
  ShaderConstant* seen = host.constants_seen[static_cast<size_t>(bank)].data();
  // Runs logged since the last draw may be extended.
  const size_t open_from = log.draws.empty() ? 0 : log.draws.back().uploads_end;
  ForEachPending(mask, [&](uint32_t group) {
    // Both sides in guest byte order: a group whose 64 bytes agree has nothing to log.
    if (SameGroup(seen + 4 * group, registers + 4 * group)) return;
    for (uint32_t r = 4 * group; r < 4 * group + 4; ++r) {
      if (std::memcmp(seen + r, registers + r, sizeof(ShaderConstant)) == 0) continue;
      std::memcpy(seen + r, registers + r, sizeof(ShaderConstant));
      const std::array<uint32_t, 4> words = HostRegister(registers[r]);
      if (log.uploads.size() > open_from) {
        ConstantUpload& last = log.uploads.back();
        if (last.bank == bank && last.first + last.count == r) {
          ++last.count;
          log.constant_bits.insert(log.constant_bits.end(), words.begin(), words.end());
          continue;
        }
      }
      log.uploads.push_back(
          {bank, static_cast<uint16_t>(r), 1, static_cast<uint32_t>(log.constant_bits.size())});
      log.constant_bits.insert(log.constant_bits.end(), words.begin(), words.end());
    }
  });
}

void FlushConstants(HostDevice& host, DeviceRecord& record) {
  uint64_t vertex = record.vertex_constant_pending;
  uint64_t pixel = record.pixel_constant_pending;
  record.vertex_constant_pending = 0;
  record.pixel_constant_pending = 0;
  if (!host.recording) {
    if ((vertex | pixel) != 0) host.constants_stale = true;
    return;
  }
  if (IsFresh(host.log)) {
    TakeConstantBase(host, record);
    vertex = pixel = 0;
  } else if (host.constants_stale) {
    vertex = pixel = ~uint64_t{0};
    host.constants_stale = false;
  }
  if (vertex != 0) UploadConstants(host, record.vertex_constants, vertex, ShaderBank::kVertex);
  if (pixel != 0) UploadConstants(host, record.pixel_constants, pixel, ShaderBank::kPixel);
}

}  // namespace

void Flush(HostDevice& host) {
  DeviceRecord& record = *RecordOf(host);
  FlushConstants(host, record);
  if (const uint64_t mask = record.render_state_pending; mask != 0) {
    ForEachPending(mask, [&](uint32_t group) {
      const uint32_t first = 2 * group;
      if (first < kRenderStateCount)
        Settle<2>(host, kRenderStateWord + first, std::min(2u, kRenderStateCount - first),
                  record.render_states + first);
    });
    record.render_state_pending = 0;
  }
  if (const uint64_t mask = record.fetch_pending; mask != 0) {
    ForEachPending(mask, [&](uint32_t slot) {
      if (slot >= kFetchConstantCount) return;
      Settle<6>(host, kFetchWord + 6 * slot, 6, record.fetch[slot].words);
      const uint32_t row = uint32_t{1} << slot;
      if (slot < kSamplerCount && (host.sampler_rows_pending & row) != 0) {
        Settle<kSamplerStateCount>(host, kSamplerStateWord + kSamplerStateCount * slot,
                                   kSamplerStateCount, record.sampler_states[slot]);
        host.sampler_rows_pending &= ~row;
      }
    });
    record.fetch_pending = 0;
  }
}

namespace {

// A range of a buffer's data: [first, first + bytes) of the data, clipped to the buffer.
struct Range {
  uint32_t address = 0;
  uint32_t bytes = 0;
};

// a * b, held within +-2^61 so that sums of a few such values cannot overflow.
int64_t BoundedProduct(int64_t a, int64_t b) {
  constexpr int64_t kLimit = int64_t{1} << 61;
  int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? -kLimit : kLimit;
  return std::clamp(product, -kLimit, kLimit);
}

Range ClipToBuffer(uint32_t data, uint32_t size, int64_t first, int64_t bytes) {
  const int64_t begin = std::clamp<int64_t>(first, 0, size);
  const int64_t end = std::clamp<int64_t>(first + bytes, begin, size);
  return {data + static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin)};
}

// Hash and byte count of the vertices [first, first + count) of every bound stream.
void HashStreams(const HostDevice& host, int64_t first, int64_t count, RecordedDraw& draw) {
  uint64_t hashes[kStreamCount];
  size_t used = 0;
  uint32_t total = 0;
  for (uint32_t streams = host.used_streams; streams != 0; streams &= streams - 1) {
    const StreamBinding& stream = host.bound.streams[std::countr_zero(streams)];
    if (TypeOf(stream.buffer) != ResourceType::kVertexBuffer) continue;
    const GuestPtr<VertexBufferHeader> buffer(stream.buffer);
    const Range range = ClipToBuffer(buffer->data, buffer->size,
                                     int64_t{stream.offset} + BoundedProduct(first, stream.stride),
                                     BoundedProduct(count, stream.stride));
    hashes[used++] = HashGuestBytes(range.address, range.bytes);
    total += range.bytes;
  }
  draw.vertex_bytes = total;
  draw.vertex_hash = total == 0 ? 0 : CombineStreamHashes(hashes, used);
}

uint32_t IndexSize(uint32_t format) {
  return format == index_format::k32Bit ? 4 : 2;
}

// The smallest and largest of count indices of `size` bytes at address (guest byte order): a
// register of indices at a time (byte-swapped by a shuffle), the last register read overlapping
// the one before when the count is no multiple of its lanes; fewer indices one by one.
template <typename Index>
void BoundsOf(const uint8_t* bytes, uint32_t count, uint32_t* low, uint32_t* high) {
  constexpr uint32_t kLanes = 16 / sizeof(Index);
  const auto swapped = [bytes](uint32_t i) {
    Index raw;
    std::memcpy(&raw, bytes + sizeof(Index) * i, sizeof(Index));
    return sizeof(Index) == 4 ? __builtin_bswap32(static_cast<uint32_t>(raw))
                              : __builtin_bswap16(static_cast<uint16_t>(raw));
  };
  if (count < kLanes) {
    uint32_t lo = 0xFFFFFFFF;
    uint32_t hi = 0;
    for (uint32_t i = 0; i < count; ++i) {
      lo = std::min<uint32_t>(lo, swapped(i));
      hi = std::max<uint32_t>(hi, swapped(i));
    }
    *low = lo;
    *high = hi;
    return;
  }
  const __m128i swap = sizeof(Index) == 4
                           ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                           : _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  __m128i lows = _mm_set1_epi32(-1);
  __m128i highs = _mm_setzero_si128();
  const auto take = [&](uint32_t i) {
    const __m128i indices = _mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + sizeof(Index) * i)), swap);
    if constexpr (sizeof(Index) == 4) {
      lows = _mm_min_epu32(lows, indices);
      highs = _mm_max_epu32(highs, indices);
    } else {
      lows = _mm_min_epu16(lows, indices);
      highs = _mm_max_epu16(highs, indices);
    }
  };
  uint32_t i = 0;
  for (; i + kLanes <= count; i += kLanes)
    take(i);
  if (i < count) take(count - kLanes);
  if constexpr (sizeof(Index) == 2) {
    // The smallest lane by the minimum-position instruction; the largest as the smallest inverse.
    *low = static_cast<uint32_t>(_mm_extract_epi16(_mm_minpos_epu16(lows), 0));
    *high = 0xFFFFu - static_cast<uint32_t>(_mm_extract_epi16(
                          _mm_minpos_epu16(_mm_xor_si128(highs, _mm_set1_epi32(-1))), 0));
  } else {
    alignas(16) uint32_t lane_lows[kLanes];
    alignas(16) uint32_t lane_highs[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane_lows), lows);
    _mm_store_si128(reinterpret_cast<__m128i*>(lane_highs), highs);
    *low = std::min({lane_lows[0], lane_lows[1], lane_lows[2], lane_lows[3]});
    *high = std::max({lane_highs[0], lane_highs[1], lane_highs[2], lane_highs[3]});
  }
}

void IndexBounds(uint32_t address, uint32_t count, uint32_t size, uint32_t* low, uint32_t* high) {
  *low = 0;
  *high = 0;
  if (count == 0) return;
  if (IsOneHostRange(address, count * size)) {
    const uint8_t* bytes = mem::Host(guest::Base(), address);
    if (size == 4)
      BoundsOf<uint32_t>(bytes, count, low, high);
    else
      BoundsOf<uint16_t>(bytes, count, low, high);
    return;
  }
  std::vector<uint8_t> copy(size_t{count} * size);
  CopyFromGuestAcrossEdges(copy.data(), address, count * size);
  if (size == 4)
    BoundsOf<uint32_t>(copy.data(), count, low, high);
  else
    BoundsOf<uint16_t>(copy.data(), count, low, high);
}

void Record(HostDevice& host, RecordedDraw& draw) {
  FrameLog& log = host.log;
  if (log.draws.empty()) {
    log.base_state = host.recorded = host.bound;
    host.dirty_words.fill(0);
    host.dirty_chunks = 0;
  } else {
    auto* bound = reinterpret_cast<const uint8_t*>(&host.bound);
    auto* recorded = reinterpret_cast<uint8_t*>(&host.recorded);
    for (uint32_t chunks = host.dirty_chunks; chunks != 0; chunks &= chunks - 1) {
      const auto chunk = static_cast<uint32_t>(std::countr_zero(chunks));
      for (uint64_t bits = host.dirty_words[chunk]; bits != 0; bits &= bits - 1) {
        const auto word = static_cast<uint32_t>(64 * chunk + std::countr_zero(bits));
        uint32_t now;
        uint32_t then;
        std::memcpy(&now, bound + 4 * word, 4);
        std::memcpy(&then, recorded + 4 * word, 4);
        if (now == then) continue;
        std::memcpy(recorded + 4 * word, &now, 4);
        log.state_changes.push_back({word, now});
      }
      host.dirty_words[chunk] = 0;
    }
    host.dirty_chunks = 0;
  }
  draw.state_end = static_cast<uint32_t>(log.state_changes.size());
  draw.uploads_end = static_cast<uint32_t>(log.uploads.size());
  log.draws.push_back(draw);
  AppendOrder(log, CommandKind::kDraw, log.draws.size() - 1);
}

HostDevice* Drawable(uint32_t device, uint32_t primitive, uint32_t count) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr || primitive == 0 || primitive > kLastPrimitive) {
    VDK_LOG_WARN(GraphicsLog(), "Draw refused: device {:08X}, primitive {}", device, primitive);
    return nullptr;
  }
  return count == 0 ? nullptr : host;
}

// Flushes for a draw and starts its record; null when the draw is refused (logged), draws
// nothing (a count of 0) or the device does not record.
HostDevice* BeginDraw(uint32_t device, DrawKind kind, uint32_t primitive, uint32_t start,
                      uint32_t count, RecordedDraw* draw) {
  HostDevice* host = Drawable(device, primitive, count);
  if (host == nullptr) return nullptr;
  Flush(*host);
  if (!host->recording) return nullptr;
  draw->kind = kind;
  draw->primitive = primitive;
  draw->start = start;
  draw->count = count;
  return host;
}

}  // namespace

void FlushPendingState(uint32_t device) {
  if (HostDevice* host = FindDevice(device)) Flush(*host);
}

void DrawVertices(uint32_t device, uint32_t primitive, uint32_t start_vertex,
                  uint32_t vertex_count) {
  RecordedDraw draw;
  HostDevice* host =
      BeginDraw(device, DrawKind::kVertices, primitive, start_vertex, vertex_count, &draw);
  if (host == nullptr) return;
  HashStreams(*host, start_vertex, vertex_count, draw);
  Record(*host, draw);
}

void DrawIndexedVertices(uint32_t device, uint32_t primitive, int32_t base_vertex,
                         uint32_t start_index, uint32_t index_count) {
  RecordedDraw draw;
  HostDevice* host =
      BeginDraw(device, DrawKind::kIndexedVertices, primitive, start_index, index_count, &draw);
  if (host == nullptr) return;
  draw.base_vertex = base_vertex;
  const uint32_t indices = host->bound.indices;
  if (indices != 0 && TypeOf(indices) == ResourceType::kIndexBuffer) {
    const GuestPtr<IndexBufferHeader> buffer(indices);
    const uint32_t size = IndexSize(buffer->format);
    const Range range = ClipToBuffer(buffer->data, buffer->size, int64_t{start_index} * size,
                                     int64_t{index_count} * size);
    draw.index_bytes = range.bytes;
    draw.index_hash = HashGuestBytes(range.address, range.bytes);
    uint32_t low = 0;
    uint32_t high = 0;
    IndexBounds(range.address, range.bytes / size, size, &low, &high);
    if (range.bytes != 0)
      HashStreams(*host, int64_t{base_vertex} + low, int64_t{high} - low + 1, draw);
  }
  Record(*host, draw);
}

void DrawVerticesFromMemory(uint32_t device, uint32_t primitive, uint32_t vertex_count,
                            uint32_t vertices, uint32_t stride) {
  const uint64_t bytes = uint64_t{vertex_count} * stride;
  if (vertices == 0 || stride == 0 || bytes > kMaxMemoryDrawBytes) {
    VDK_LOG_WARN(GraphicsLog(), "Draw from memory refused: {} vertices of {} bytes at {:08X}",
                 vertex_count, stride, vertices);
    return;
  }
  RecordedDraw draw;
  HostDevice* host =
      BeginDraw(device, DrawKind::kVerticesFromMemory, primitive, 0, vertex_count, &draw);
  if (host == nullptr) return;
  draw.vertex_bytes = static_cast<uint32_t>(bytes);
  draw.vertex_hash = HashGuestBytes(vertices, draw.vertex_bytes);
  Record(*host, draw);
}

void DrawIndexedFromMemory(uint32_t device, uint32_t primitive, uint32_t min_vertex,
                           uint32_t vertex_count, uint32_t index_count, uint32_t indices,
                           uint32_t index_format, uint32_t vertices, uint32_t stride) {
  const bool known_format =
      index_format == index_format::k16Bit || index_format == index_format::k32Bit;
  const uint64_t index_bytes = uint64_t{index_count} * IndexSize(index_format);
  const uint64_t vertex_bytes = uint64_t{vertex_count} * stride;
  if (!known_format || indices == 0 || vertices == 0 || stride == 0 ||
      index_bytes > kMaxMemoryDrawBytes || vertex_bytes > kMaxMemoryDrawBytes ||
      uint64_t{min_vertex} * stride > kMaxMemoryDrawBytes) {
    VDK_LOG_WARN(GraphicsLog(),
                 "Indexed draw from memory refused: {} indices (format {}) at "
                 "{:08X}, {} vertices of {} bytes at {:08X}",
                 index_count, index_format, indices, vertex_count, stride, vertices);
    return;
  }
  RecordedDraw draw;
  HostDevice* host =
      BeginDraw(device, DrawKind::kIndexedFromMemory, primitive, 0, index_count, &draw);
  if (host == nullptr) return;
  draw.base_vertex = static_cast<int32_t>(min_vertex);
  draw.index_bytes = static_cast<uint32_t>(index_bytes);
  draw.index_hash = HashGuestBytes(indices, draw.index_bytes);
  draw.vertex_bytes = static_cast<uint32_t>(vertex_bytes);
  draw.vertex_hash = HashGuestBytes(vertices + min_vertex * stride, draw.vertex_bytes);
  Record(*host, draw);
}

}  // namespace vdk::graphics
