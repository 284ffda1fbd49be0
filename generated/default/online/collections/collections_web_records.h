// Records of the framework's URL parts, proxy settings and HTTP request options as they lie in
// guest memory (big-endian, 32-bit guest pointers). Every text field is a FrameworkString: the
// characters of a counted block (category 9) or 0.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/http/http_records.h"

namespace tavo::online::collections {

// A URL split into its nine components. user and password are login texts: wiped when their
// blocks are freed, never logged.
struct UrlParts {
  vdk::be_u32 scheme;
  vdk::be_u32 user;
  vdk::be_u32 password;
  vdk::be_u32 host;
  vdk::be_u32 port;
  vdk::be_u32 path;
  vdk::be_u32 parameters;
  vdk::be_u32 query;
  vdk::be_u32 fragment;
};
VDK_RECORD_SIZE(UrlParts, 36);
VDK_RECORD_OFFSET(UrlParts, host, 12);
VDK_RECORD_OFFSET(UrlParts, port, 16);
VDK_RECORD_OFFSET(UrlParts, fragment, 32);

// A proxy: an empty host means none; the password counts only with a user name. Every text is
// secret (the composed proxy text carries them all): wiped when freed, never logged.
struct ProxySettings {
  vdk::be_u32 host;
  vdk::be_u32 port;
  vdk::be_u32 user;
  vdk::be_u32 password;
};
VDK_RECORD_SIZE(ProxySettings, 16);
VDK_RECORD_OFFSET(ProxySettings, user, 8);

// An HTTP request: the transfer's leading words (easy handle, last result), then its list of
// extra header lines (a header-list handle of the handle table, 0 for none), which the request
// owns.
struct HttpRequestRecord {
  foundation::HttpTransferRecord transfer;
  vdk::be_u32 header_list;
};
VDK_RECORD_SIZE(HttpRequestRecord, 16);
VDK_RECORD_OFFSET(HttpRequestRecord, header_list, 12);

}  // namespace tavo::online::collections
