// The sound engine's streams: what other subsystems call.
#pragma once

#include "sound/streams/crt_files_api.h"
#include "sound/streams/file_cache_api.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/serial_config_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"
#include "sound/streams/sub_stream_api.h"
#include "sound/streams/text_line_reader_api.h"
