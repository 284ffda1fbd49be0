// Texel blocks to and from 32-bit colour (vdkruntime/graphics/texel_codec.h).
#include <vdkruntime/graphics/texel_codec.h>

namespace vdk::graphics {
namespace {

// Converts single texel blocks between big-endian guest bytes and 32-bit colours with alpha in the
// top byte, keeping no state between calls. DecodeTexelBlock and EncodeTexelBlock both switch on
// the kind that kFormatKind gives for the format, and OrderOf settles the channel order where the
// kind leaves it open. Uncompressed kinds use only the first colour of a block, while the DXT
// kinds use all 16. The DXT encoders rebuild the palette that the decoder will derive from the
// stored end points and pick indices by searching it, so palette changes must be made on both
// sides.
enum class Order { kArgb, kXrgb, kAbgr, kOther };

// Only the upper 16 bits of the format decide. TexelFormatSupported refuses an 8888 format that
// gives kOther, but the decoder and encoder would handle it like kArgb.
Order OrderOf(uint32_t format) {
  switch (format >> 16) {
    case 0x1828:
      return Order::kArgb;
    case 0x2828:
      return Order::kXrgb;
    case 0x1A20:
      return Order::kAbgr;
    default:
      return Order::kOther;
  }
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}
uint32_t A(uint32_t c) {
  return c >> 24;
}
uint32_t R(uint32_t c) {
  return (c >> 16) & 0xFF;
}
uint32_t G(uint32_t c) {
  return (c >> 8) & 0xFF;
}
uint32_t B(uint32_t c) {
  return c & 0xFF;
}

// n-bit channel to 8 bits and back (rounded).
uint32_t Widen(uint32_t v, uint32_t bits) {
  // The division truncates: 5-bit 16 gives 4080 / 31 = 131. Narrow takes 131 back to (131 * 31 +
  // 127) / 255 = 16, so the 4, 5 and 6-bit values used here survive a round trip.
  return v * 255 / ((1u << bits) - 1);
}
uint32_t Narrow(uint32_t v, uint32_t bits) {
  return (v * ((1u << bits) - 1) + 127) / 255;
}

uint32_t Be16(const uint8_t* p) {
  return uint32_t{p[0]} << 8 | p[1];
}
void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

uint32_t From565(uint32_t c) {
  return Pack(0xFF, Widen(c >> 11, 5), Widen((c >> 5) & 0x3F, 6), Widen(c & 0x1F, 5));
}
uint32_t To565(uint32_t c) {
  return Narrow(R(c), 5) << 11 | Narrow(G(c), 6) << 5 | Narrow(B(c), 5);
}

// The weights add up to 8, so the result runs from 0 to 2040 and a grey of value v gives exactly 8
// * v.
uint32_t Luminance(uint32_t c) {
  return R(c) * 2 + G(c) * 5 + B(c);
}

// Weighted average per channel, truncated, with alpha forced to opaque: weights 2 and 1 on reds
// 255 and 0 give 510 / 3 = 170.
uint32_t Mix(uint32_t c0, uint32_t w0, uint32_t c1, uint32_t w1) {
  const uint32_t sum = w0 + w1;
  return Pack(0xFF, (R(c0) * w0 + R(c1) * w1) / sum, (G(c0) * w0 + G(c1) * w1) / sum,
              (B(c0) * w0 + B(c1) * w1) / sum);
}

// The colour half of a DXT block: 8 bytes at p, four-colour palette unless three_colour_allowed
// and c0 <= c1.
void DecodeColourBlock(const uint8_t* p, bool three_colour_allowed, TexelBlockColours& out) {
  const uint32_t c0 = Be16(p);
  const uint32_t c1 = Be16(p + 2);
  // The first 16-bit word forms the low half, so texel i has its index at bits 2i and 2i + 1.
  const uint32_t indices = Be16(p + 4) | Be16(p + 6) << 16;
  const uint32_t p0 = From565(c0);
  const uint32_t p1 = From565(c1);
  std::array<uint32_t, 4> palette{p0, p1, 0, 0};
  // The raw 565 values are compared, not the widened colours; their stored order is what selects
  // the palette.
  if (c0 > c1 || !three_colour_allowed) {
    palette[2] = Mix(p0, 2, p1, 1);
    palette[3] = Mix(p0, 1, p1, 2);
  } else {
    palette[2] = Mix(p0, 1, p1, 1);
    palette[3] = 0;  // transparent black
  }
  for (uint32_t i = 0; i < 16; ++i)
    out[i] = palette[(indices >> (2 * i)) & 3];
}

uint32_t Distance(uint32_t a, uint32_t b) {
  const auto d = [](uint32_t x, uint32_t y) {
    const int32_t v = static_cast<int32_t>(x) - static_cast<int32_t>(y);
    return static_cast<uint32_t>(v * v);
  };
  // Squared distance over red, green and blue; alpha plays no part, so callers must deal with
  // transparency themselves.
  return d(R(a), R(b)) + d(G(a), G(b)) + d(B(a), B(b));
}

// Nearest of the first `count` palette entries; the lowest index on ties.
uint32_t Nearest(const std::array<uint32_t, 4>& palette, uint32_t count, uint32_t c) {
  uint32_t best = 0;
  for (uint32_t k = 1; k < count; ++k) {
    if (Distance(palette[k], c) < Distance(palette[best], c)) best = k;
  }
  return best;
}

// Writes 8 bytes at p. When every texel is transparent, lo and hi stay -1 and both end points stay
// 0, which still selects the three-colour palette with index 3 throughout.
void EncodeColourBlock(const TexelBlockColours& texels, bool allow_transparent, uint8_t* p) {
  // End points: the opaque texels of lowest and highest luminance (all, for DXT5).
  int lo = -1;
  int hi = -1;
  bool transparent = false;
  for (int i = 0; i < 16; ++i) {
    // Texels below half alpha are left out so that their unseen colour cannot stretch the end
    // points.
    if (allow_transparent && A(texels[i]) < 128) {
      transparent = true;
      continue;
    }
    if (lo < 0 || Luminance(texels[i]) < Luminance(texels[lo])) lo = i;
    if (hi < 0 || Luminance(texels[i]) > Luminance(texels[hi])) hi = i;
  }
  uint32_t c0 = 0;
  uint32_t c1 = 0;
  if (lo >= 0) {
    c0 = To565(texels[hi]);
    c1 = To565(texels[lo]);
  }
  std::array<uint32_t, 4> palette{};
  uint32_t count = 4;
  if (transparent) {
    // Only three entries are searched afterwards, because index 3 decodes as transparent black and
    // an opaque texel must not land on it.
    if (c0 > c1) std::swap(c0, c1);  // c0 <= c1: the three-colour palette
    palette = {From565(c0), From565(c1), Mix(From565(c0), 1, From565(c1), 1), 0};
    count = 3;
  } else {
    // Luminance order and numeric 565 order can differ: pure green (0x07E0) is brighter than pure
    // red (0xF800) yet smaller as a number. Without the swap DXT1 would decode such a block with
    // three colours. DXT5 ignores the order and needs none.
    if (allow_transparent && c0 < c1) std::swap(c0, c1);  // c0 > c1: four colours
    palette = {From565(c0), From565(c1), Mix(From565(c0), 2, From565(c1), 1),
               Mix(From565(c0), 1, From565(c1), 2)};
    if (allow_transparent && c0 == c1) count = 1;  // decodes as three colours: index 0 only
  }
  uint32_t indices = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t index =
        transparent && A(texels[i]) < 128 ? 3 : Nearest(palette, count, texels[i]);
    indices |= index << (2 * i);
  }
  PutBe16(p, c0);
  PutBe16(p + 2, c1);
  PutBe16(p + 4, indices & 0xFFFF);
  PutBe16(p + 6, indices >> 16);
}

// With a0 > a1 six steps lie between the ends: 255 and 0 give 218 as entry 2. Otherwise four steps
// lie between them and entries 6 and 7 are fixed at 0 and 255: 0 and 100 give 20 as entry 2.
std::array<uint32_t, 8> AlphaPalette(uint32_t a0, uint32_t a1) {
  std::array<uint32_t, 8> palette{a0, a1, 0, 0, 0, 0, 0, 0};
  if (a0 > a1) {
    for (uint32_t k = 1; k <= 6; ++k)
      palette[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    for (uint32_t k = 1; k <= 4; ++k)
      palette[k + 1] = ((5 - k) * a0 + k * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  return palette;
}

void DecodeDxt5(const uint8_t* p, TexelBlockColours& out) {
  // The colour half goes first because it writes whole texels with opaque alpha; the loop below
  // then replaces just the top byte.
  DecodeColourBlock(p + 8, false, out);
  const uint32_t w0 = Be16(p);
  // The low byte of the big-endian word is the first end point: bytes 10 F0 give a0 = 0xF0 and a1
  // = 0x10.
  const std::array<uint32_t, 8> palette = AlphaPalette(w0 & 0xFF, w0 >> 8);
  // Sixteen 3-bit indices fill 48 bits. They are joined in 64 bits since texel 10 occupies bits 30
  // to 32 and would straddle two 32-bit halves.
  const uint64_t bits =
      uint64_t{Be16(p + 2)} | uint64_t{Be16(p + 4)} << 16 | uint64_t{Be16(p + 6)} << 32;
  for (uint32_t i = 0; i < 16; ++i) {
    out[i] = (out[i] & 0x00FFFFFF) | palette[(bits >> (3 * i)) & 7] << 24;
  }
}

void EncodeDxt5(const TexelBlockColours& texels, uint8_t* p) {
  uint32_t lo = 255;
  uint32_t hi = 0;
  for (const uint32_t c : texels) {
    if (A(c) < lo) lo = A(c);
    if (A(c) > hi) hi = A(c);
  }
  // The higher alpha goes first, which selects the eight-value palette whenever the two differ.
  const std::array<uint32_t, 8> palette = AlphaPalette(hi, lo);
  // With equal ends all texels share one alpha, which entry 0 holds exactly.
  const uint32_t count = hi > lo ? 8 : 1;
  uint64_t bits = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    uint32_t best = 0;
    const auto gap = [&](uint32_t k) {
      // Absolute difference taken by comparing first, as an unsigned subtraction would wrap.
      return palette[k] > A(texels[i]) ? palette[k] - A(texels[i]) : A(texels[i]) - palette[k];
    };
    for (uint32_t k = 1; k < count; ++k) {
      if (gap(k) < gap(best)) best = k;
    }
    bits |= uint64_t{best} << (3 * i);
  }
  PutBe16(p, hi | lo << 8);
  PutBe16(p + 2, static_cast<uint32_t>(bits & 0xFFFF));
  PutBe16(p + 4, static_cast<uint32_t>((bits >> 16) & 0xFFFF));
  PutBe16(p + 6, static_cast<uint32_t>(bits >> 32));
  EncodeColourBlock(texels, false, p + 8);
}

}  // namespace

bool TexelFormatSupported(uint32_t format) {
  switch (static_cast<TexelKind>(kFormatKind.Get(format))) {
    case TexelKind::k8888:
      return OrderOf(format) != Order::kOther;
    case TexelKind::k8:
    case TexelKind::k565:
    case TexelKind::k1555:
    case TexelKind::k4444:
    case TexelKind::kDxt1:
    case TexelKind::kDxt5:
      return true;
    default:
      return false;
  }
}

// Reads 1, 2 or 4 bytes for the single-texel kinds, 8 for DXT1 and 16 for DXT5. Single-texel kinds
// set out[0] and leave the other entries as they were; an unhandled kind clears the whole block.
void DecodeTexelBlock(uint32_t format, const uint8_t* p, TexelBlockColours& out) {
  switch (static_cast<TexelKind>(kFormatKind.Get(format))) {
    case TexelKind::k8888: {
      const uint32_t w = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
      if (OrderOf(format) == Order::kAbgr) {
        // Swapping red and blue is its own inverse, so the encoder uses the same expression:
        // 0x11223344 becomes 0x11443322.
        out[0] = Pack(A(w), B(w), G(w), R(w));
      } else {
        out[0] = OrderOf(format) == Order::kXrgb ? (w | 0xFF000000) : w;
      }
      return;
    }
    case TexelKind::k565:
      out[0] = From565(Be16(p));
      return;
    case TexelKind::k1555: {
      const uint32_t w = Be16(p);
      const bool alpha = OrderOf(format) == Order::kArgb;
      // The top bit counts as alpha only for kArgb; other orders decode as opaque whatever it
      // holds.
      out[0] = Pack(!alpha || (w & 0x8000) != 0 ? 0xFF : 0, Widen((w >> 10) & 0x1F, 5),
                    Widen((w >> 5) & 0x1F, 5), Widen(w & 0x1F, 5));
      return;
    }
    case TexelKind::k4444: {
      const uint32_t w = Be16(p);
      out[0] = Pack(Widen(w >> 12, 4), Widen((w >> 8) & 0xF, 4), Widen((w >> 4) & 0xF, 4),
                    Widen(w & 0xF, 4));
      return;
    }
    case TexelKind::k8:
      out[0] = Pack(0xFF, p[0], p[0], p[0]);
      return;
    case TexelKind::kDxt1:
      DecodeColourBlock(p, true, out);
      return;
    case TexelKind::kDxt5:
      DecodeDxt5(p, out);
      return;
    default:
      out.fill(0);
      return;
  }
}

// Mirrors DecodeTexelBlock, and p needs room for the same number of bytes. An unhandled kind
// leaves p untouched.
void EncodeTexelBlock(uint32_t format, const TexelBlockColours& texels, uint8_t* p) {
  const uint32_t c = texels[0];
  switch (static_cast<TexelKind>(kFormatKind.Get(format))) {
    case TexelKind::k8888: {
      const uint32_t w = OrderOf(format) == Order::kAbgr ? Pack(A(c), B(c), G(c), R(c)) : c;
      p[0] = static_cast<uint8_t>(w >> 24);
      p[1] = static_cast<uint8_t>(w >> 16);
      p[2] = static_cast<uint8_t>(w >> 8);
      p[3] = static_cast<uint8_t>(w);
      return;
    }
    case TexelKind::k565:
      PutBe16(p, To565(c));
      return;
    case TexelKind::k1555:
      // Alpha is cut at 128, the same threshold as for DXT1 transparency.
      PutBe16(p, (A(c) >= 128 ? 0x8000u : 0u) | Narrow(R(c), 5) << 10 | Narrow(G(c), 5) << 5 |
                     Narrow(B(c), 5));
      return;
    case TexelKind::k4444:
      PutBe16(
          p, Narrow(A(c), 4) << 12 | Narrow(R(c), 4) << 8 | Narrow(G(c), 4) << 4 | Narrow(B(c), 4));
      return;
    case TexelKind::k8:
      // Dividing by the sum of the weights returns a grey texel to its exact value.
      p[0] = static_cast<uint8_t>(Luminance(c) / 8);
      return;
    case TexelKind::kDxt1:
      EncodeColourBlock(texels, true, p);
      return;
    case TexelKind::kDxt5:
      EncodeDxt5(texels, p);
      return;
    default:
      return;
  }
}

}  // namespace vdk::graphics
