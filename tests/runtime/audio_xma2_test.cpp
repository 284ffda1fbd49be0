// XMA2: the format record, packet headers and framing, and the decoder on hand-built packets
// (no encoder exists here, so the payloads are silence-free garbage or zeros: what is checked is
// the framing, the exact frame counts, loops, bounds and that malformed data always ends).
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vdkruntime/audio/xma2_decoder.h>
#include <vdkruntime/audio/xma2_voice.h>

#include "support/guest_test.h"

namespace {

namespace audio = vdk::audio;

// Shifting the value out byte by byte puts the high byte first on a host of either byte order.
void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
// The shift falls from 24 to 0 as i rises, so 0x10000 is stored as 00 01 00 00. Four bytes must be
// writable at p.
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A format record as the game stores it: mono 44100 Hz unless changed.
std::array<uint8_t, 52> FormatRecord(uint16_t channels = 1, uint16_t streams = 1,
                                     uint32_t rate = 44100, uint32_t samples = 0) {
  // The writes below cover all 52 bytes without a gap. The last fields hold small values that
  // differ from each other (11, 22, 33, 44, 5, 4, 3), so a parser that mixes up two offsets gives
  // a visible mismatch.
  std::array<uint8_t, 52> r{};
  PutBe16(&r[0], 0x166);
  PutBe16(&r[2], channels);
  PutBe32(&r[4], rate);
  PutBe32(&r[8], 12000);
  PutBe16(&r[12], 2048);
  PutBe16(&r[14], 16);
  // The extra size counts the bytes after its own field: that field ends at offset 18, and 52 - 18
  // = 34.
  PutBe16(&r[16], 34);
  PutBe16(&r[18], streams);
  // The mask only tells mono from the rest. A record with six channels still carries 0x3, and the
  // tests below expect it to be accepted, so they rely on the mask not being checked against the
  // channel count.
  PutBe32(&r[20], channels == 1 ? 0x4 : 0x3);
  PutBe32(&r[24], samples);
  PutBe32(&r[28], 0x10000);
  PutBe32(&r[32], 11);
  PutBe32(&r[36], 22);
  PutBe32(&r[40], 33);
  PutBe32(&r[44], 44);
  r[48] = 5;
  r[49] = 4;
  PutBe16(&r[50], 3);
  return r;
}

// Uses EXPECT because the ASSERT macros only work in functions returning void. After a failed
// parse the test therefore goes on with whatever the parser left in f.
audio::Xma2Format Parsed(const std::array<uint8_t, 52>& record) {
  audio::Xma2Format f;
  EXPECT_EQ(audio::ParseXma2Format(record, f), audio::Xma2Error::kOk);
  return f;
}

// Packs 6 bits of frame count, 15 of bit offset, 3 of metadata and 8 of skip count, from the top
// down. Nothing is masked, so an argument too wide for its field would spill into the one above:
// frames may be at most 63 and first_bit at most 0x7FFF. For example (5, 0x1234, 3, 7) gives
// 0x1491A307.
uint32_t HeaderWord(uint32_t frames, uint32_t first_bit, uint32_t metadata, uint32_t skip) {
  return frames << 26 | first_bit << 11 | metadata << 8 | skip;
}

// Packets with the given headers; the payload is zeros or, with a seed, random bytes.
std::vector<uint8_t> Packets(const std::vector<uint32_t>& headers, uint32_t seed = 0) {
  std::vector<uint8_t> data(headers.size() * audio::kXma2PacketBytes);
  std::mt19937 random(seed);
  // Seed 0 keeps the zero payload. For any other seed std::mt19937 yields a sequence fixed by the
  // standard, so the same seed gives the same packets on every run.
  if (seed != 0) {
    for (uint8_t& b : data)
      b = static_cast<uint8_t>(random());
  }
  // The headers go in after the random fill, which covers the whole packet and would otherwise
  // overwrite them.
  for (size_t i = 0; i < headers.size(); ++i) {
    PutBe32(&data[i * audio::kXma2PacketBytes], headers[i]);
  }
  return data;
}

TEST(Xma2Format, ReadsTheBigEndianRecord) {
  const audio::Xma2Format f = Parsed(FormatRecord(2, 1, 48000, 99999));
  EXPECT_EQ(f.format_tag, 0x166);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.rate, 48000u);
  EXPECT_EQ(f.average_bytes, 12000u);
  EXPECT_EQ(f.block_align, 2048);
  EXPECT_EQ(f.bits_per_sample, 16);
  EXPECT_EQ(f.extra_size, 34);
  EXPECT_EQ(f.streams, 1);
  EXPECT_EQ(f.channel_mask, 0x3u);
  EXPECT_EQ(f.samples_encoded, 99999u);
  EXPECT_EQ(f.bytes_per_block, 0x10000u);
  EXPECT_EQ(f.play_begin, 11u);
  EXPECT_EQ(f.play_length, 22u);
  EXPECT_EQ(f.loop_begin, 33u);
  EXPECT_EQ(f.loop_length, 44u);
  EXPECT_EQ(f.loop_count, 5);
  EXPECT_EQ(f.encoder_version, 4);
  EXPECT_EQ(f.block_count, 3);
}

// The rows show the rule for streams: each carries two channels and an odd last channel gets its
// own, so the count must be (channels + 1) / 2. Seven channels come with four streams, which fits
// that rule, leaving the channel limit as the only ground for refusal.
TEST(Xma2Format, RefusesWhatTheDecoderDoesNotPlay) {
  struct Case {
    const char* what;
    std::array<uint8_t, 52> record;
    size_t size;
    audio::Xma2Error error;
  };
  // FormatRecord has no parameter for the tag, so the tag is overwritten in a copy.
  auto pcm = FormatRecord();
  PutBe16(&pcm[0], 1);
  const Case cases[] = {
      {"short record", FormatRecord(), 51, audio::Xma2Error::kShortRecord},
      {"PCM tag", pcm, 52, audio::Xma2Error::kNotXma2},
      {"no channels", FormatRecord(0, 1), 52, audio::Xma2Error::kChannels},
      {"seven channels", FormatRecord(7, 4), 52, audio::Xma2Error::kChannels},
      {"stereo in two streams", FormatRecord(2, 2), 52, audio::Xma2Error::kStreams},
      {"six channels in two streams", FormatRecord(6, 2), 52, audio::Xma2Error::kStreams},
      {"no streams", FormatRecord(1, 0), 52, audio::Xma2Error::kStreams},
      {"rate too low", FormatRecord(1, 1, 999), 52, audio::Xma2Error::kRate},
      {"rate too high", FormatRecord(1, 1, 200001), 52, audio::Xma2Error::kRate},
  };
  for (const Case& c : cases) {
    audio::Xma2Format f;
    // The span is cut to c.size, so the short case passes a valid record with just its last byte
    // missing.
    EXPECT_EQ(audio::ParseXma2Format(std::span(c.record.data(), c.size), f), c.error) << c.what;
  }
  // The accepted side of the stream rule: six channels need 3 streams, and three need 2.
  audio::Xma2Format f;
  EXPECT_EQ(audio::ParseXma2Format(FormatRecord(6, 3), f), audio::Xma2Error::kOk);
  EXPECT_EQ(audio::ParseXma2Format(FormatRecord(3, 2), f), audio::Xma2Error::kOk);
}

TEST(Xma2Packets, HeaderFieldsAndValidity) {
  // Only the four header bytes exist here, so the reader must not touch any payload.
  uint8_t packet[4];
  PutBe32(packet, HeaderWord(5, 0x1234, 3, 7));
  const audio::Xma2PacketHeader h = audio::ReadXma2PacketHeader(packet);
  EXPECT_EQ(h.frame_count, 5);
  EXPECT_EQ(h.first_frame_bit, 0x1234);
  EXPECT_EQ(h.metadata, 3);
  EXPECT_EQ(h.skip_count, 7);
  // With all bits set every field reads as its maximum, which pins the widths: 63, 0x7FFF, 7 and
  // 255 are 6 + 15 + 3 + 8 = 32 bits.
  PutBe32(packet, 0xFFFFFFFF);
  const audio::Xma2PacketHeader all = audio::ReadXma2PacketHeader(packet);
  EXPECT_EQ(all.frame_count, 63);
  EXPECT_EQ(all.first_frame_bit, 0x7FFF);
  EXPECT_EQ(all.metadata, 7);
  EXPECT_EQ(all.skip_count, 255);
  // The payload after the header holds (2048 - 4) x 8 = 16352 bits.
  EXPECT_TRUE(audio::Xma2PacketHeaderValid({1, 16351, 0, 0}));
  // Offsets count from 0, so 16351 names the last payload bit and 16352 is the first one outside.
  EXPECT_FALSE(audio::Xma2PacketHeaderValid({1, 16352, 0, 0}));
  EXPECT_FALSE(audio::Xma2PacketHeaderValid(all));
  // No frame begins in the packet: the offset is not used.
  EXPECT_TRUE(audio::Xma2PacketHeaderValid({0, 0x7FFF, 0, 0}));
}

// The third header claims 60 frames but starts them at bit 32767, past the payload. It still
// counts as a packet, and as a bad one, while its frames are left out: 3 + 4 = 7. The 7144 bytes
// hold three whole packets and the 1000 left over add nothing.
TEST(Xma2Packets, FramingCountsWholePacketsAndTheirFrames) {
  std::vector<uint8_t> data =
      Packets({HeaderWord(3, 0, 0, 0), HeaderWord(4, 100, 0, 0), HeaderWord(60, 0x7FFF, 0, 0)});
  data.resize(data.size() + 1000);  // part of a packet: not played
  const audio::Xma2Framing f =
      audio::FrameXma2Buffer(data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_EQ(f.error, audio::Xma2Error::kOk);
  EXPECT_EQ(f.packets, 3u);
  EXPECT_EQ(f.bad_packets, 1u);
  EXPECT_EQ(f.frames, 7u);
  EXPECT_EQ(audio::FrameXma2Buffer(data.data(), 2047).error, audio::Xma2Error::kNoPackets);
  EXPECT_EQ(audio::FrameXma2Buffer(nullptr, 4096).error, audio::Xma2Error::kNoPackets);
  // The size given here is larger than the vector, so it has to be refused before any packet is
  // read.
  EXPECT_EQ(audio::FrameXma2Buffer(data.data(), audio::kXma2MaxBufferBytes + 1).error,
            audio::Xma2Error::kNoPackets);
}

TEST(Xma2Decoder, CreatesForPlayableFormatsOnly) {
  // Starts as an error other than kOk, so the check for kOk below proves that Create writes the
  // result on success too.
  audio::Xma2Error error = audio::Xma2Error::kNoPackets;
  auto mono = audio::Xma2Decoder::Create(Parsed(FormatRecord()), &error);
  ASSERT_NE(mono, nullptr) << audio::Xma2ErrorText(error);
  EXPECT_EQ(error, audio::Xma2Error::kOk);
  EXPECT_EQ(mono->channels(), 1u);
  EXPECT_EQ(mono->rate(), 44100u);
  auto six = audio::Xma2Decoder::Create(Parsed(FormatRecord(6, 3, 48000)), &error);
  ASSERT_NE(six, nullptr) << audio::Xma2ErrorText(error);
  EXPECT_EQ(six->channels(), 6u);

  // The format is changed after parsing, so Create has to check the stream count itself and cannot
  // lean on ParseXma2Format.
  audio::Xma2Format bad = Parsed(FormatRecord());
  bad.streams = 2;
  EXPECT_EQ(audio::Xma2Decoder::Create(bad, &error), nullptr);
  EXPECT_EQ(error, audio::Xma2Error::kStreams);
}

// Reads everything the open buffer gives, in pieces of the given size.
std::vector<int16_t> ReadAll(audio::Xma2Decoder& decoder, uint32_t piece) {
  std::vector<int16_t> out;
  // Read counts frames, and a frame holds one sample for each channel, so the chunk needs piece x
  // channels elements.
  std::vector<int16_t> chunk(static_cast<size_t>(piece) * decoder.channels());
  // The limit turns a decoder that never runs dry into a failed size check instead of a hang. With
  // pieces of one frame it allows 100000 frames; the longest buffer read that way has 7680.
  for (int guard = 0; guard < 100000; ++guard) {
    const uint32_t n = decoder.Read(chunk.data(), piece);
    out.insert(out.end(), chunk.begin(),
               chunk.begin() + static_cast<ptrdiff_t>(n) * decoder.channels());
    // A short read marks the end. When the total is a multiple of the piece, one more read
    // returning 0 ends the loop.
    if (n < piece) break;
  }
  return out;
}

TEST(Xma2Decoder, DeliversExactlyTheAnnouncedFramesWhateverThePayload) {
  struct Case {
    const char* what;
    uint16_t channels;
    uint16_t streams;
    uint32_t samples_encoded;
    std::vector<uint32_t> headers;
    uint32_t seed;
    uint32_t frames;  // 512 per announced frame, divided among the streams, cut to samples
  };
  // Worked totals: the random mono case announces 5 + 6 + 4 = 15 frames, and 15 x 512 = 7680. With
  // two streams, 4 + 4 + 2 = 10 frames make 5120, halved to 2560. The bad header in the middle
  // drops its 5, leaving (3 + 1) x 512 = 2048. A samples_encoded of 0 sets no limit, and a larger
  // value than the headers give does not add frames.
  const Case cases[] = {
      {"zeros, mono", 1, 1, 0, {HeaderWord(2, 0, 0, 0), HeaderWord(2, 0, 0, 0)}, 0, 2048},
      {"random, mono",
       1,
       1,
       0,
       {HeaderWord(5, 0, 0, 0), HeaderWord(6, 17, 0, 0), HeaderWord(4, 900, 0, 0)},
       7,
       7680},
      {"random, stereo", 2, 1, 0, {HeaderWord(3, 0, 0, 0), HeaderWord(3, 40, 0, 0)}, 11, 3072},
      {"cut to samples encoded", 1, 1, 1000, {HeaderWord(4, 0, 0, 0)}, 3, 1000},
      {"samples encoded larger: the headers count",
       1,
       1,
       1000000,
       {HeaderWord(1, 0, 0, 0)},
       3,
       512},
      {"two streams share the frames",
       4,
       2,
       0,
       {HeaderWord(4, 0, 0, 1), HeaderWord(4, 0, 0, 0), HeaderWord(2, 0, 0, 0)},
       5,
       2560},
      {"bad headers announce nothing",
       1,
       1,
       0,
       {HeaderWord(3, 0, 0, 0), HeaderWord(5, 16352, 0, 0), HeaderWord(1, 0, 0, 0)},
       9,
       2048},
      {"all ones", 1, 1, 0, {0xFFFFFFFF, 0xFFFFFFFF}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoder = audio::Xma2Decoder::Create(
        Parsed(FormatRecord(c.channels, c.streams, 44100, c.samples_encoded)));
    ASSERT_NE(decoder, nullptr);
    const std::vector<uint8_t> data = Packets(c.headers, c.seed);
    // Open succeeds even when every header is bad, as in the all ones case; the buffer is then
    // simply empty.
    EXPECT_TRUE(decoder->Open(data.data(), static_cast<uint32_t>(data.size())));
    EXPECT_EQ(decoder->FrameCount(), c.frames);
    // Pieces of 1 and 100 frames make reads stop inside a block of 512, so the decoder has to
    // carry the remainder over to the next call. The Reset is needed because each round uses the
    // buffer up.
    for (uint32_t piece : {1u, 100u, 4096u}) {
      decoder->Reset();
      const std::vector<int16_t> out = ReadAll(*decoder, piece);
      EXPECT_EQ(out.size(), static_cast<size_t>(c.frames) * c.channels) << "pieces of " << piece;
      int16_t scratch[8];
      // Once the end is reached, further reads must keep returning 0. The scratch array has room
      // for one frame of up to eight channels.
      EXPECT_EQ(decoder->Read(scratch, 1), 0u);
    }
  }
}

TEST(Xma2Decoder, FloatAndPcmReadsAgreeAndResetStartsOver) {
  auto decoder = audio::Xma2Decoder::Create(Parsed(FormatRecord(2, 1)));
  ASSERT_NE(decoder, nullptr);
  const std::vector<uint8_t> data =
      Packets({HeaderWord(4, 0, 0, 0), HeaderWord(4, 60, 0, 0), HeaderWord(4, 0, 0, 0)}, 21);
  ASSERT_TRUE(decoder->Open(data.data(), static_cast<uint32_t>(data.size())));
  // The two passes use different piece sizes, so equality also shows that the split into reads
  // does not change the samples.
  const std::vector<int16_t> first = ReadAll(*decoder, 300);
  decoder->Reset();
  const std::vector<int16_t> again = ReadAll(*decoder, 1000);
  EXPECT_EQ(first, again);  // a loop plays the same samples
  decoder->Reset();
  std::vector<float> floats(first.size());
  // ReadFloat takes frames, while floats is sized in samples: 12 x 512 = 6144 frames, or 12288
  // values in stereo.
  EXPECT_EQ(decoder->ReadFloat(floats.data(), decoder->FrameCount()), decoder->FrameCount());
  for (size_t i = 0; i < floats.size(); ++i) {
    ASSERT_GE(floats[i], -1.0f);
    ASSERT_LE(floats[i], 1.0f);
    // Rounding to the nearest integer moves a value by at most 0.5; the extra 0.01 absorbs float
    // error in the multiplication.
    ASSERT_NEAR(floats[i] * 32767.0f, first[i], 0.51f) << i;
  }
}

TEST(Xma2Decoder, ImpossibleHeadersAreCountedAsFailedPackets) {
  // A packet whose first frame would begin past its payload is not decoded: it counts as failed
  // (the zero payloads of the other packets may count too, depending on the decoder).
  auto decoder = audio::Xma2Decoder::Create(Parsed(FormatRecord()));
  ASSERT_NE(decoder, nullptr);
  const std::vector<uint8_t> data =
      Packets({HeaderWord(3, 0, 0, 0), HeaderWord(5, 16352, 0, 0), HeaderWord(1, 0, 0, 0)});
  ASSERT_TRUE(decoder->Open(data.data(), static_cast<uint32_t>(data.size())));
  // Open alone counts no failures; the number grows as packets are decoded during reads.
  EXPECT_EQ(decoder->failed_packets(), 0u);
  // The failed packet costs no output: the two good headers announce 3 + 1 frames, and all 4 x 512
  // samples arrive.
  EXPECT_EQ(ReadAll(*decoder, 4096).size(), 2048u);
  const uint32_t failed = decoder->failed_packets();
  EXPECT_GE(failed, 1u);
  EXPECT_LE(failed, 3u);
  // A loop starts the count over, and counts the same again.
  decoder->Reset();
  EXPECT_EQ(decoder->failed_packets(), 0u);
  EXPECT_EQ(ReadAll(*decoder, 100).size(), 2048u);
  EXPECT_EQ(decoder->failed_packets(), failed);
}

TEST(Xma2Decoder, RefusedBuffersDeliverNothing) {
  auto decoder = audio::Xma2Decoder::Create(Parsed(FormatRecord()));
  ASSERT_NE(decoder, nullptr);
  const std::vector<uint8_t> data = Packets({HeaderWord(2, 0, 0, 0)});
  ASSERT_TRUE(decoder->Open(data.data(), 2048));
  EXPECT_EQ(decoder->FrameCount(), 1024u);
  // A refused Open also drops the buffer opened before it, so the frame count goes from 1024 to 0
  // instead of keeping the old one.
  EXPECT_FALSE(decoder->Open(data.data(), 2047));
  EXPECT_EQ(decoder->FrameCount(), 0u);
  int16_t out[16];
  EXPECT_EQ(decoder->Read(out, 16), 0u);
  // Reset must not bring the dropped buffer back.
  decoder->Reset();
  EXPECT_EQ(decoder->Read(out, 16), 0u);
  EXPECT_FALSE(decoder->Open(nullptr, 4096));
  EXPECT_EQ(decoder->Read(nullptr, 16), 0u);
}

TEST(Xma2Decoder, NeverReadsPastTheBuffer) {
  // The buffer ends where an inaccessible page begins: any read past it faults.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t bytes = 3 * audio::kXma2PacketBytes;
  // Rounds up to whole pages, since mprotect works on pages. With pages of 4096 bytes, the 6144
  // bytes of data need 8192.
  const size_t mapped = (bytes + page - 1) / page * page;
  auto* region = static_cast<uint8_t*>(
      mmap(nullptr, mapped + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(region, MAP_FAILED);
  ASSERT_EQ(mprotect(region + mapped, page, PROT_NONE), 0);
  // Pushes the data against the end of the writable part, so its last byte lies directly before
  // the protected page. Any slack stays in front.
  uint8_t* data = region + mapped - bytes;
  // The last packet starts its 8 frames at bit 16000, leaving 352 bits before the protected page,
  // so decoding is driven right up to the edge.
  const std::vector<uint8_t> packets =
      Packets({HeaderWord(3, 0, 0, 0), HeaderWord(2, 5000, 0, 0), HeaderWord(8, 16000, 0, 0)}, 33);
  std::memcpy(data, packets.data(), bytes);

  auto decoder = audio::Xma2Decoder::Create(Parsed(FormatRecord()));
  ASSERT_NE(decoder, nullptr);
  ASSERT_TRUE(decoder->Open(data, static_cast<uint32_t>(bytes)));
  EXPECT_EQ(ReadAll(*decoder, 512).size(), 13u * 512u);
  EXPECT_EQ(audio::FrameXma2Buffer(data, static_cast<uint32_t>(bytes)).packets, 3u);
  munmap(region, mapped + page);
}

}  // namespace

namespace {

class Xma2VoiceDecoderTest : public GuestTest {};

TEST_F(Xma2VoiceDecoderTest, MadeFromTheGuestFormatRecord) {
  constexpr uint32_t kFormat = 0x82600000;
  PlantBytes(kFormat, FormatRecord(2, 1, 32000));
  // The tag and channel count are passed beside the record's address, and both must agree with
  // what the record holds.
  auto decoder = audio::CreateXma2FrameDecoder(kFormat, 0x166, 2);
  ASSERT_NE(decoder, nullptr);
  const std::vector<uint8_t> data = Packets({HeaderWord(3, 0, 0, 0)}, 4);
  ASSERT_TRUE(decoder->Open(data.data(), static_cast<uint32_t>(data.size())));
  EXPECT_EQ(decoder->FrameCount(), 1536u);
  std::vector<int16_t> out(2 * 2000);
  // Asks for more than the buffer has: 3 x 512 = 1536 frames come back, and the return value is
  // the only sign of the end.
  EXPECT_EQ(decoder->Read(out.data(), 2000), 1536u);
  // Opening again starts over.
  ASSERT_TRUE(decoder->Open(data.data(), static_cast<uint32_t>(data.size())));
  EXPECT_EQ(decoder->Read(out.data(), 2000), 1536u);

  // The planted record is still valid for these three calls, so each refusal comes from the
  // changed argument: the channel count, the tag, or a zero address.
  EXPECT_EQ(audio::CreateXma2FrameDecoder(kFormat, 0x166, 1), nullptr);  // not the voice's count
  EXPECT_EQ(audio::CreateXma2FrameDecoder(kFormat, 1, 2), nullptr);
  EXPECT_EQ(audio::CreateXma2FrameDecoder(0, 0x166, 2), nullptr);
  // Offset 18 is where FormatRecord puts the stream count. The arguments are good again, so here
  // the record itself causes the refusal.
  PlantU16(kFormat + 18, 2);  // two streams for two channels
  EXPECT_EQ(audio::CreateXma2FrameDecoder(kFormat, 0x166, 2), nullptr);
}

}  // namespace
