// The hash result cache and the repeated hashing job as they lie in guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/connections/calls/connections_jobs_records.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// Finished digests by round count: the input map (the collections layer's buffer map, u32 key ->
// the input bytes that gave the result), the result map (its byte-array map, u32 key -> the
// result bytes) and the lock (a critical-section holder) that guards both.
struct HashResultCacheRecord {
  strings::OrderedTree inputs;
  strings::OrderedTree results;
  vdk::be_u32 lock;
};
VDK_RECORD_SIZE(HashResultCacheRecord, 20);
VDK_RECORD_OFFSET(HashResultCacheRecord, results, 8);
VDK_RECORD_OFFSET(HashResultCacheRecord, lock, 16);

// The repeated hashing job: the reply operation (its base, time budget, call id and the output
// record CompleteCallFromReply fills, kept at +68 where the reply operation has it), then the
// hasher, the digest so far (the input at the start), the rounds done, the rounds to apply (also
// the cache key), the input as given and the cache (0: none). The hasher and the cache are the
// creator's: the job holds no reference on them.
struct RepeatedHashJobRecord {
  connections::ReplyOperationRecord reply;
  vdk::be_u32 hasher;
  shared_objects::PooledBufferRecord digest;
  vdk::be_u32 rounds_done;
  vdk::be_u32 rounds;
  shared_objects::PooledBufferRecord input;
  vdk::be_u32 cache;
};
VDK_RECORD_SIZE(RepeatedHashJobRecord, 128);
VDK_RECORD_OFFSET(RepeatedHashJobRecord, hasher, 72);
VDK_RECORD_OFFSET(RepeatedHashJobRecord, digest, 76);
VDK_RECORD_OFFSET(RepeatedHashJobRecord, rounds_done, 96);
VDK_RECORD_OFFSET(RepeatedHashJobRecord, rounds, 100);
VDK_RECORD_OFFSET(RepeatedHashJobRecord, input, 104);
VDK_RECORD_OFFSET(RepeatedHashJobRecord, cache, 124);

}  // namespace tavo::online::connection_manager
