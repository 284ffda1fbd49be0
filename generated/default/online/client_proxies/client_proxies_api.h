// The public operations of the protocol data types and client proxies (online framework subsystem 52), one header per
// topic.
#pragma once
