// The sound engine's stored data objects: what other subsystems call.
#pragma once

#include "sound/objects/asset_template_api.h"
#include "sound/objects/data_template_api.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/objects/keyed_selector_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/random_selector_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound/objects/target_link_api.h"
