// Decryption and decompression of a console image's stored data (xex_reader.h: DecodeImage).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/image/image_status.h>
#include <vdkruntime/image/xex_format.h>
#include <vdkruntime/image/xex_reader.h>

#include "byte_view.h"
#include "image_log.h"
#include "lzx_cabinet.h"
#include "refusal.h"

namespace vdk::image {
namespace {

using detail::ByteView;
using detail::Check;
using detail::Refuse;
using Key = std::array<uint8_t, 16>;

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// AES-128 decryption of whole blocks (ECB, or CBC from a zero IV); false when the library fails.
bool AesDecrypt(const EVP_CIPHER* cipher, const Key& key, std::span<const uint8_t> in,
                uint8_t* out) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
  static constexpr uint8_t kZeroIv[16] = {};
  if (!context || EVP_DecryptInit_ex(context.get(), cipher, nullptr, key.data(), kZeroIv) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
    return false;
  }
  constexpr size_t kStep = size_t{1} << 30;  // the library counts in int
  for (size_t done = 0; done < in.size();) {
    const size_t step = std::min(kStep, in.size() - done);
    int written = 0;
    if (EVP_DecryptUpdate(context.get(), out + done, &written, in.data() + done,
                          static_cast<int>(step)) != 1 ||
        static_cast<size_t>(written) != step) {
      return false;
    }
    done += step;
  }
  int tail = 0;
  return EVP_DecryptFinal_ex(context.get(), out + in.size(), &tail) == 1 && tail == 0;
}

std::array<uint8_t, 20> Sha1(std::span<const uint8_t> bytes) {
  std::array<uint8_t, 20> digest{};
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr);
  return digest;
}

// One decoding attempt: a refusal, and whether it says the key was the wrong one (the result is
// no PE image, or the first block's hash does not match), so that the next key is worth trying.
struct Attempt {
  Check refusal;
  bool wrong_key = false;
};

Check ExpandBasic(std::span<const uint8_t> data, const XexInfo& info, std::span<uint8_t> image) {
  uint64_t from = 0;
  uint64_t to = 0;
  for (size_t i = 0; i < info.basic_runs.size(); ++i) {
    const XexInfo::BasicRun& run = info.basic_runs[i];
    if (run.data_size > data.size() - from || run.data_size > image.size() - to) {
      return Refuse(kStatusFileCorruptError, "basic block {} of {} bytes is cut", i, run.data_size);
    }
    std::memcpy(image.data() + to, data.data() + from, run.data_size);
    from += run.data_size;
    to += run.data_size;
    if (run.zero_size > image.size() - to) {
      return Refuse(kStatusFileCorruptError, "basic block {} leaves the image", i);
    }
    to += run.zero_size;  // the image is zero already
  }
  return std::nullopt;
}

// Walks the chain of blocks, each checked against its SHA-1 before its chunks join the LZX
// stream, then decodes the stream into the image.
Attempt ExpandNormal(std::span<const uint8_t> data, const XexInfo& info, std::span<uint8_t> image) {
  const ByteView view(data);
  std::vector<uint8_t> stream;
  uint64_t at = 0;
  uint32_t size = info.first_block_size;
  std::array<uint8_t, 20> hash = info.first_block_hash;
  for (uint32_t index = 0; size != 0; ++index) {
    // Every block is at least its 24-byte header long, so the walk ends within the data.
    if (size < xex::kBlockInfoSize) {
      return {Refuse(kStatusFileCorruptError, "block {} of {} bytes is shorter than its header",
                     index, size)};
    }
    std::optional<ByteView> block = view.Sub(at, size);
    if (!block) {
      return {Refuse(kStatusFileCorruptError,
                     "block {} ({} bytes at {:#x}) is cut: the image data ends at {:#x}", index,
                     size, at, data.size())};
    }
    if (Sha1(block->bytes()) != hash) {
      return {Refuse(kStatusFileCorruptError, "block {} does not match its SHA-1", index),
              index == 0};
    }
    const uint32_t next_size = *block->U32Be(0);
    std::memcpy(hash.data(), block->bytes().data() + 4, xex::kBlockHashSize);
    for (uint64_t chunk = xex::kBlockInfoSize; chunk < block->size();) {
      std::optional<ByteView> length = block->Sub(chunk, 2);
      if (!length) {
        return {Refuse(kStatusFileCorruptError, "a chunk length leaves block {}", index)};
      }
      const uint32_t bytes = (uint32_t{length->bytes()[0]} << 8) | length->bytes()[1];
      if (bytes == 0) break;
      std::optional<ByteView> piece = block->Sub(chunk + 2, bytes);
      if (!piece) {
        return {
            Refuse(kStatusFileCorruptError, "a chunk of {} bytes leaves block {}", bytes, index)};
      }
      stream.insert(stream.end(), piece->bytes().begin(), piece->bytes().end());
      chunk += 2 + bytes;
    }
    at += size;
    size = next_size;
  }
  const unsigned window_bits = static_cast<unsigned>(std::countr_zero(info.lzx_window));
  if (std::optional<std::string> error = detail::DecodeLzx(stream, window_bits, image)) {
    return {Refuse(kStatusFileCorruptError, "{}", *error)};
  }
  return {};
}

// The image from stored data already decrypted (or never encrypted), then its PE headers.
Attempt Expand(std::span<const uint8_t> data, XexInfo& info, std::span<uint8_t> image) {
  Attempt attempt;
  switch (info.compression_type) {
    case xex::kCompressionBasic:
      attempt.refusal = ExpandBasic(data, info, image);
      break;
    case xex::kCompressionNormal:
      attempt = ExpandNormal(data, info, image);
      break;
    default:
      // Decrypted in place, or stored plain: the reader checked the length.
      if (data.data() != image.data()) std::memcpy(image.data(), data.data(), image.size());
      break;
  }
  if (attempt.refusal) return attempt;
  info.sections.clear();
  attempt.refusal = detail::ReadPeHeaders(ByteView(image), info);
  attempt.wrong_key = attempt.refusal && attempt.refusal->status == kStatusInvalidImageFormat;
  return attempt;
}

// Decrypts the stored data with the console key's image key, then expands it.
Attempt DecryptAndExpand(std::span<const uint8_t> stored, XexInfo& info, const Key& console_key,
                         std::span<uint8_t> image) {
  Key image_key{};
  if (!AesDecrypt(EVP_aes_128_ecb(), console_key, info.stored_image_key, image_key.data())) {
    return {Refuse(kStatusUnsuccessful, "the image key could not be decrypted")};
  }
  Attempt attempt;
  if (info.compression_type == xex::kCompressionNone) {
    // The reader checked that the image is whole AES blocks and stored whole.
    if (!AesDecrypt(EVP_aes_128_cbc(), image_key, stored.first(image.size()), image.data())) {
      attempt.refusal = Refuse(kStatusUnsuccessful, "the image could not be decrypted");
    } else {
      attempt = Expand(image, info, image);
    }
  } else {
    std::vector<uint8_t> plain(stored.size() & ~size_t{15});
    if (!AesDecrypt(EVP_aes_128_cbc(), image_key, stored.first(plain.size()), plain.data())) {
      attempt.refusal = Refuse(kStatusUnsuccessful, "the image could not be decrypted");
    } else {
      attempt = Expand(plain, info, image);
    }
    OPENSSL_cleanse(plain.data(), plain.size());
  }
  OPENSSL_cleanse(image_key.data(), image_key.size());
  return attempt;
}

DecodeResult Failure(std::span<uint8_t> image, const detail::Refusal& refusal) {
  std::memset(image.data(), 0, image.size());
  return DecodeResult{refusal.status, refusal.reason};
}

std::optional<Key> KeySetting(const cvar::Flag<std::string>& flag) {
  std::string text = flag.Get();
  std::optional<Key> key = ParseImageKey(text);
  OPENSSL_cleanse(text.data(), text.size());
  if (!key) {
    VDK_LOG_WARN(detail::ImageLog(),
                 "The setting {} is not 32 hexadecimal digits; encrypted images are not tried "
                 "with it",
                 flag.name());
  }
  return key;
}

}  // namespace

std::optional<std::array<uint8_t, 16>> ParseImageKey(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  Key key{};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    key[i / 2] = static_cast<uint8_t>((key[i / 2] << 4) | digit);
  }
  return key;
}

ImageKeys KeysFromSettings() {
  cvar::LibraryFlags& flags = cvar::Library();
  return ImageKeys{KeySetting(flags.image_retail_key), KeySetting(flags.image_development_key)};
}

DecodeResult DecodeImage(XexReadResult& read, std::span<uint8_t> image, const ImageKeys& keys) {
  XexInfo& info = read.info;
  if (image.size() != info.image_size) {
    return DecodeResult{kStatusUnsuccessful, "the image's memory is not its size"};
  }
  Attempt attempt;
  if (info.encryption_type == xex::kEncryptionNone) {
    attempt = Expand(read.stored_image, info, image);
    if (attempt.refusal) return Failure(image, *attempt.refusal);
  } else {
    const std::pair<const char*, const std::optional<Key>*> tries[] = {
        {"retail key (image_retail_key)", &keys.retail},
        {"development key (image_development_key)", &keys.development}};
    std::string rejected;
    bool decoded = false;
    for (const auto& [name, key] : tries) {
      if (!*key) continue;
      attempt = DecryptAndExpand(read.stored_image, info, **key, image);
      if (!attempt.refusal) {
        decoded = true;
        break;
      }
      std::memset(image.data(), 0, image.size());
      if (!attempt.wrong_key) return Failure(image, *attempt.refusal);
      rejected += fmt::format("{}with the {}, {}", rejected.empty() ? "" : "; ", name,
                              attempt.refusal->reason);
    }
    if (!decoded) {
      if (rejected.empty()) rejected = "neither key setting holds a key";
      return Failure(image, Refuse(kStatusInvalidImageFormat,
                                   "no key decrypts the encrypted image: {}", rejected));
    }
  }
  detail::WarnOfForeignMachine(info);
  return DecodeResult{kStatusSuccess, {}};
}

}  // namespace vdk::image
