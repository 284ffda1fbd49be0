// The records headers of the animation layer's topics, for the tests that read many of them at
// once (the view slots' records, which read the engine state block's, are not among them). The
// game's files include the topic headers they use.
#pragma once

#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/clip_events/clip_events_records.h"
#include "motion/animation/clips/clips_records.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/event_track/event_track_records.h"
#include "motion/animation/node_groups/node_groups_records.h"
#include "motion/animation/node_pools/node_pools_records.h"
#include "motion/animation/small_routines/small_routines_records.h"
#include "motion/animation/state/state_records.h"
