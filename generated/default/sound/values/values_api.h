// The sound engine's typed values: what other subsystems call.
#pragma once
