// Effect behaviours: the public interface of effects/behaviours/, one include per topic header (the
// base class and registry, the plumbing of the classes, the start functions' register forms, the
// entry points, the factory, the per-frame effect pass, the segment lists, the teardown, the vector
// routines, and every behaviour class's folder).
#pragma once

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/bursts/bursts_api.h"
#include "effects/behaviours/caption/caption_api.h"
#include "effects/behaviours/combo/combo_api.h"
#include "effects/behaviours/entries/entries_api.h"
#include "effects/behaviours/factory/factory_api.h"
#include "effects/behaviours/focus_quad/focus_quad_api.h"
#include "effects/behaviours/frame/frame_api.h"
#include "effects/behaviours/puff_pools/puff_pools_api.h"
#include "effects/behaviours/rings/rings_api.h"
#include "effects/behaviours/segment_chain/segment_chain_api.h"
#include "effects/behaviours/segments/segments_api.h"
#include "effects/behaviours/shells/shells_api.h"
#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/behaviours/sprites/sprites_api.h"
#include "effects/behaviours/swarms/swarms_api.h"
#include "effects/behaviours/teardown/teardown_api.h"
#include "effects/behaviours/trails/trails_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
