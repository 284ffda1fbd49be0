// The shared-objects layer's public operations (online framework subsystem 47), one header per
// topic.
#pragma once
