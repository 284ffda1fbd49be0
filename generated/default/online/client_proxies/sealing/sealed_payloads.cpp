// Sealing and opening payloads.
#include "online/client_proxies/sealing/sealed_payloads.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/serialisation/crypto/keyed_cipher.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::client_proxies {
namespace {

// A key pair on the guest stack for one operation, destroyed (its keys wiped) on every path. Its
// key is set at once and the pair dropped when that fails, so the cipher's default key, which
// that key replaces, is never scheduled.
class CallKeyPair {
 public:
  CallKeyPair() { protocol_types::CreateUnkeyedDualKeyedTransform(pair_.address()); }
  ~CallKeyPair() { protocol_types::DestroyDualKeyedTransform(pair_.address()); }
  CallKeyPair(const CallKeyPair&) = delete;
  CallKeyPair& operator=(const CallKeyPair&) = delete;
  uint32_t address() const { return pair_.address(); }

 private:
  vdk::guest::StackLocal<protocol_types::DualKeyedTransformRecord> pair_;
};

}  // namespace

bool SealWithKey(uint32_t input, uint32_t output, uint32_t key) {
  vdk::guest::Enter<"SealWithKey">();
  CallKeyPair pair;
  if (!protocol_types::SetDualKey(pair.address(), key)) return false;
  return protocol_types::TransformAndAppendDigest(pair.address(), input, output);
}

bool OpenWithKey(uint32_t input, uint32_t output, uint32_t key) {
  vdk::guest::Enter<"OpenWithKey">();
  CallKeyPair pair;
  if (!protocol_types::SetDualKey(pair.address(), key)) return false;
  return OpenDualKeyed(pair.address(), input, output);
}

bool OpenDualKeyed(uint32_t transform, uint32_t input, uint32_t output) {
  vdk::guest::Enter<"OpenDualKeyed">();
  vdk::guest::StackLocal<foundation::PooledBufferView> work;
  shared_objects::PooledBufferCopy(work.address(), input);
  bool opened = false;
  if (serialisation::VerifyAndStripSignature(protocol_types::DualKeyedDigest(transform),
                                             work.address())) {
    opened = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
                 serialisation::kKeyedTransformDecryptToSlot, transform, work.address(),
                 output) == 0;
  }
  shared_objects::PooledBufferDestroy(work.address());
  return opened;
}

}  // namespace tavo::online::client_proxies
