// The connections layer's public operations (online framework subsystem 49), one header per
// topic.
#pragma once
