// The keyed transform pair: construction, destruction, keying and sealing.
#include "online/protocol_types/crypto/dual_keyed_transform.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/strings/crypto/hmac_md5.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using Pair = DualKeyedTransformRecord;

static_assert(offsetof(Pair, digest) == serialisation::kKeyedCipherObjectSize);

}  // namespace

uint32_t DualKeyedDigest(uint32_t transform) {
  return transform + static_cast<uint32_t>(offsetof(Pair, digest));
}

uint32_t CreateDualKeyedTransform(uint32_t transform) {
  vdk::guest::Enter<"CreateDualKeyedTransform">();
  serialisation::KeyedCipherCreate(transform);
  strings::HmacMd5HasherInit(DualKeyedDigest(transform));
  return transform;
}

uint32_t CreateUnkeyedDualKeyedTransform(uint32_t transform) {
  vdk::guest::Enter<"CreateUnkeyedDualKeyedTransform">();
  serialisation::KeyedCipherCreateUnkeyed(transform);
  strings::HmacMd5HasherInit(DualKeyedDigest(transform));
  return transform;
}

void DestroyDualKeyedTransform(uint32_t transform) {
  vdk::guest::Enter<"DestroyDualKeyedTransform">();
  strings::HmacMd5HasherDestroy(DualKeyedDigest(transform));
  serialisation::KeyedCipherDestroy(transform);
}

bool SetDualKey(uint32_t transform, uint32_t key) {
  vdk::guest::Enter<"SetDualKey">();
  if (!vdk::guest::Holds<core_runtime::ByteArrayRecord>(key)) return false;
  const Pair& pair = At<Pair>(transform);
  const uint32_t length = core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(key));
  const uint32_t lowest = std::max<uint32_t>(pair.cipher.minimum_key_length,
                                             pair.digest.keyed.minimum_key_length);
  const uint32_t highest = std::min<uint32_t>(pair.cipher.maximum_key_length,
                                              pair.digest.keyed.maximum_key_length);
  if (length < lowest || length > highest) {
    VDK_LOG_WARN(foundation::OnlineLog(), "key pair: a key of {} bytes is refused", length);
    return false;
  }
  // The digest first: it is the member that copies the key into storage of its own before its
  // set-up, so a refusal there (no storage) leaves both members as they were.
  if (!serialisation::KeyedHasherSetKey(DualKeyedDigest(transform), key)) return false;
  if (!serialisation::KeyedCipherSetKey(transform, key)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "key pair: the cipher refused a key of {} bytes",
                 length);
    return false;
  }
  return true;
}

bool TransformAndAppendDigest(uint32_t transform, uint32_t input, uint32_t output) {
  vdk::guest::Enter<"TransformAndAppendDigest">();
  const uint32_t report = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
      serialisation::kKeyedTransformEncryptToSlot, transform, input, output);
  if (report != 0) return false;
  return serialisation::HasherSign(DualKeyedDigest(transform), output);
}

}  // namespace tavo::online::protocol_types
