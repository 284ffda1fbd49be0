// The sound engine's streams: the guest records.
#pragma once

#include "sound/streams/file_cache_records.h"
#include "sound/streams/file_stream_records.h"
#include "sound/streams/memory_stream_records.h"
#include "sound/streams/serial_config_records.h"
#include "sound/streams/stream_base_records.h"
#include "sound/streams/sub_stream_records.h"
#include "sound/streams/text_line_reader_records.h"
