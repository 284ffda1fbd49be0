// The message serialisation layer's guest records (online framework subsystem 48), one header per
// topic.
#pragma once
