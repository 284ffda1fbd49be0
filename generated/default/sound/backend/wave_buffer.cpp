// The wave buffer: the sample data of one loaded wave, shared by its back end and every voice
// made from it through an atomic holder count (0 = one holder), and torn down by the release
// that takes the count below 0, on whichever thread that is.
#include <algorithm>
#include <atomic>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/console_memory.h>
#include <vdkruntime/log_once.h>
#include <vdkruntime/logging.h>

#include "sound/backend/image_words_records.h"
#include "sound/backend/wave_buffer_api.h"
#include "sound/backend/wave_formats_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {

namespace {

using vdk::GuestPtr;
namespace fw = tavo::sound::framework;

GuestPtr<SoundWaveBuffer> Buffer(uint32_t address) {
  return GuestPtr<SoundWaveBuffer>(address);
}

std::atomic_ref<uint32_t> RawWord(vdk::be_u32& word) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&word));
}
std::atomic_ref<uint32_t> RawWord(vdk::be_s32& word) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&word));
}

// Adds delta to the holder count atomically; returns the new count.
int32_t AddHolders(GuestPtr<SoundWaveBuffer> buffer, int32_t delta) {
  std::atomic_ref<uint32_t> raw = RawWord(buffer->holders);
  uint32_t seen = raw.load(std::memory_order_relaxed);
  for (;;) {
    const int32_t now = static_cast<int32_t>(vdk::mem::ByteSwap(seen)) + delta;
    if (raw.compare_exchange_weak(seen, vdk::mem::ByteSwap(static_cast<uint32_t>(now)),
                                  std::memory_order_acq_rel, std::memory_order_relaxed)) {
      return now;
    }
  }
}




uint32_t NextNode(uint32_t node, uint32_t link_offset) {
  return vdk::guest::At<vdk::be_u32>(node + link_offset);
}

// The reusable voices a walk of the buffer's list visits: each once, even when the list loops.
uint32_t OwnedVoices(GuestPtr<SoundWaveBuffer> buffer) {
  return GuestListNodes(buffer->reusable_voices, offsetof(SoundReusableVoiceLinks, next),
                        kMaxListedVoices);
}

}  // namespace

uint32_t GuestListNodes(uint32_t first, uint32_t link_offset, uint32_t limit) {
  if (first == 0) return 0;
  // Brent's cycle search: the hare ends a list without a loop at 0 after `index` nodes, or meets
  // the tortoise inside a loop of `loop` nodes.
  uint32_t tortoise = first;
  uint32_t hare = NextNode(first, link_offset);
  uint32_t index = 1;
  uint32_t power = 1;
  uint32_t loop = 1;
  while (hare != tortoise) {
    if (hare == 0) return std::min(index, limit);
    if (index >= limit) return limit;
    if (power == loop) {
      tortoise = hare;
      power *= 2;
      loop = 0;
    }
    hare = NextNode(hare, link_offset);
    ++loop;
    ++index;
  }
  // The nodes before the loop: where a walker started `loop` nodes ahead meets one at first.
  uint32_t lead = 0;
  tortoise = first;
  hare = first;
  for (uint32_t i = 0; i < loop; ++i)
    hare = NextNode(hare, link_offset);
  while (tortoise != hare) {
    tortoise = NextNode(tortoise, link_offset);
    hare = NextNode(hare, link_offset);
    ++lead;
  }
  return std::min(lead + loop, limit);
}

uint32_t SoundWaveBufferEnsureData(GuestPtr<SoundWaveBuffer> buffer) {
  const uint32_t present = buffer->data;
  if (present != 0) return present;
  const uint32_t size = kWaveBufferByteSize.Get(buffer->size_and_loop);
  if (size == 0) return 0;  // nothing to hold (or a size refused at construction)
  const uint32_t block =
      vdk::crt::XPhysicalAlloc(size, kWaveDataHighestAddress, kWaveDataAlignment, kWaveDataProtect);
  if (block == 0) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "wave buffer: no physical memory for the samples, the wave stays silent "
                      "({:#x})",
                      size);
    return 0;
  }
  fw::SoundMemSet(block, 0, size);
  // The loader and the mixer thread may both ask first: one block wins, the other goes back.
  uint32_t expected = 0;  // 0 reads the same in either byte order
  if (!RawWord(buffer->data)
           .compare_exchange_strong(expected, vdk::mem::ByteSwap(block),
                                    std::memory_order_acq_rel)) {
    vdk::crt::XPhysicalFree(block);
    return vdk::mem::ByteSwap(expected);
  }
  return block;
}

namespace {

uint32_t SoundWaveBufferConstruct(uint32_t buffer, uint32_t data, uint32_t size,
                                  uint32_t format_desc, uint8_t loop) {
  vdk::guest::Enter(kSoundWaveBufferConstruct);
  const GuestPtr<SoundWaveBuffer> b = Buffer(buffer);
  b->data = data;
  b->start_mode = 0;
  b->unused_04 = 0;
  b->holders = 0;
  b->flag = 0;
  // The size word keeps size << 1: a size of 2^31 or more would lose its top bit and give a
  // block smaller than the data meant for it, so such a wave gets no data at all.
  if (size > kWaveBufferMaxBytes) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "wave buffer: byte size of 2^31 or more refused, the wave stays silent "
                      "({:#x})",
                      size);
    size = 0;
  }
  uint32_t word = 0;
  word = kWaveBufferByteSize.With(word, size);
  word = kWaveBufferLoopBit.With(word, loop != 0);
  b->size_and_loop = word;
  b->format = kSoundFormatLookup(buffer, GuestPtr<SoundFormatDesc>(format_desc));
  b->reusable_voices = 0;
  return buffer;
}
VDK_GUEST_FUNCTION(kSoundWaveBufferConstruct, SoundWaveBufferConstruct);

void SoundWaveBufferAddRef(uint32_t buffer) {
  vdk::guest::Enter(kSoundWaveBufferAddRef);
  AddHolders(Buffer(buffer), 1);
}
VDK_GUEST_FUNCTION(kSoundWaveBufferAddRef, SoundWaveBufferAddRef);

void SoundWaveBufferTeardown(uint32_t buffer) {
  vdk::guest::Enter(kSoundWaveBufferTeardown);
  const GuestPtr<SoundWaveBuffer> b = Buffer(buffer);
  // Each owned object is deleted once, even when the list loops back onto a deleted one.
  const uint32_t owned = OwnedVoices(b);
  for (uint32_t i = 0; i < owned && b->reusable_voices != 0; ++i) {
    const uint32_t voice = b->reusable_voices;
    const uint32_t next = vdk::guest::At<SoundReusableVoiceLinks>(voice).next;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, voice, 1u);
    b->reusable_voices = next;
  }
  if (b->reusable_voices != 0) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "wave buffer: owned objects that loop or never end, not all deleted ({:#x})",
                      buffer);
    b->reusable_voices = 0;
  }
  if (b->data != 0) {
    vdk::crt::XPhysicalFree(b->data);
    b->data = 0;
  }
  kSoundFormatRelease(buffer, b->format);
}
VDK_GUEST_FUNCTION(kSoundWaveBufferTeardown, SoundWaveBufferTeardown);

void SoundWaveBufferRelease(uint32_t buffer) {
  vdk::guest::Enter(kSoundWaveBufferRelease);
  if (AddHolders(Buffer(buffer), -1) >= 0) return;
  SoundWaveBufferTeardown(buffer);
  fw::kSoundFree(buffer);
}
VDK_GUEST_FUNCTION(kSoundWaveBufferRelease, SoundWaveBufferRelease);

// Two identical size getters of the image, one body.
inline constexpr vdk::guest::EntrySet<kSoundWaveBufferGetSize, kSoundWaveBufferByteSize>
    kSizeGetters;

uint32_t SoundWaveBufferGetSize(uint32_t buffer) {
  vdk::guest::Enter(kSizeGetters);
  return kWaveBufferByteSize.Get(Buffer(buffer)->size_and_loop);
}
VDK_GUEST_FUNCTION(kSizeGetters, SoundWaveBufferGetSize);

uint8_t SoundWaveBufferGetFlag(uint32_t buffer) {
  vdk::guest::Enter(kSoundWaveBufferGetFlag);
  return Buffer(buffer)->flag;
}
VDK_GUEST_FUNCTION(kSoundWaveBufferGetFlag, SoundWaveBufferGetFlag);

void SoundWaveBufferSetLoop(uint32_t buffer, uint8_t loop) {
  vdk::guest::Enter(kSoundWaveBufferSetLoop);
  kWaveBufferLoopBit.Set(Buffer(buffer)->size_and_loop, loop != 0);
}
VDK_GUEST_FUNCTION(kSoundWaveBufferSetLoop, SoundWaveBufferSetLoop);

void SoundWaveBufferSetFlag(uint32_t buffer, uint8_t flag) {
  vdk::guest::Enter(kSoundWaveBufferSetFlag);
  Buffer(buffer)->flag = flag;
}
VDK_GUEST_FUNCTION(kSoundWaveBufferSetFlag, SoundWaveBufferSetFlag);

void SoundWaveBufferGetFormatInfo(uint32_t info, uint32_t buffer) {
  vdk::guest::Enter(kSoundWaveBufferGetFormatInfo);
  const GuestPtr<WaveFormatRecord> format(Buffer(buffer)->format);
  const GuestPtr<SoundWaveFormatInfo> out(info);
  if (format.address() == 0) {
    // The lookup found no format for the description (another kind, no memory): an empty
    // format info, which no voice can be made for.
    out->codec = 0;
    out->channels = 0;
    out->samples_per_second = 0;
    out->bits_per_sample = 0;
    out->block_align = 0;
    return;
  }
  uint32_t codec = 0;  // format tags other than PCM and XMA2 have no codec word
  if (format->format_tag == kWaveFormatTagPcm) codec = *kPcmCodecWord;
  if (format->format_tag == kWaveFormatTagXma2) codec = *kXma2CodecWord;
  out->codec = codec;
  out->channels = format->channels;
  out->samples_per_second = format->samples_per_second;
  out->bits_per_sample = static_cast<uint8_t>(format->bits_per_sample & 0xFF);
  out->block_align = format->block_align;
}
VDK_GUEST_FUNCTION(kSoundWaveBufferGetFormatInfo, SoundWaveBufferGetFormatInfo);

uint32_t SoundWaveBufferGetData(uint32_t buffer) {
  vdk::guest::Enter(kSoundWaveBufferGetData);
  return SoundWaveBufferEnsureData(Buffer(buffer));
}
VDK_GUEST_FUNCTION(kSoundWaveBufferGetData, SoundWaveBufferGetData);

}  // namespace

uint32_t SoundWaveIsLooping(GuestPtr<SoundWaveBuffer> buffer) {
  vdk::guest::Enter<"SoundWaveIsLooping">();
  return kWaveBufferLoopBit.Get(buffer->size_and_loop) ? 1 : 0;
}

uint32_t SoundWaveGetFormat(GuestPtr<SoundWaveBuffer> buffer) {
  vdk::guest::Enter<"SoundWaveGetFormat">();
  return buffer->format;
}

uint32_t SoundWaveTakeReusableVoice(GuestPtr<SoundWaveBuffer> buffer) {
  vdk::guest::Enter<"SoundWaveTakeReusableVoice">();
  using Links = SoundReusableVoiceLinks;
  uint32_t previous = 0;
  uint32_t left = OwnedVoices(buffer);
  for (uint32_t node = buffer->reusable_voices; node != 0 && left != 0; --left) {
    const GuestPtr<Links> links(node);
    if ((vdk::guest::CallMethod<uint32_t(uint32_t)>(1, node) & 0xFF) != 0) {
      const uint32_t next = links->next;
      if (previous != 0) {
        vdk::guest::At<Links>(previous).next = next;
      } else {
        buffer->reusable_voices = next;
      }
      if (next != 0) vdk::guest::At<Links>(next).previous = links->previous;
      links->next = 0;
      links->previous = 0;
      return node;
    }
    previous = node;
    node = links->next;
  }
  return 0;
}

}  // namespace tavo::sound::backend
