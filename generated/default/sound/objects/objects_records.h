// Guest records of the sound engine's stored data objects.
#pragma once

#include "sound/objects/asset_template_records.h"
#include "sound/objects/data_template_records.h"
#include "sound/objects/emitter_template_records.h"
#include "sound/objects/keyed_selector_records.h"
#include "sound/objects/localized_id_lists_records.h"
#include "sound/objects/random_selector_records.h"
#include "sound/objects/sound_index_entry_records.h"
#include "sound/objects/target_link_records.h"
