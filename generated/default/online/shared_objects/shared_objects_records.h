// The shared-objects layer's guest records (online framework subsystem 47), one header per topic.
#pragma once

#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"
#include "online/shared_objects/compression/shared_objects_codec_records.h"
#include "online/shared_objects/collections/shared_objects_collection_records.h"
#include "online/shared_objects/threads/shared_objects_lock_records.h"
#include "online/shared_objects/meters/shared_objects_meter_records.h"
#include "online/shared_objects/jobs/shared_objects_service_records.h"
#include "online/shared_objects/shared_objects_sink_records.h"
#include "online/shared_objects/shared_objects_text_records.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/shared_objects/classes/shared_objects_small_records.h"
#include "online/shared_objects/collections/shared_objects_collection_records.h"
// The object registry, the named tree node and the small classes' records.
#include "online/shared_objects/shared_objects_member_records.h"
