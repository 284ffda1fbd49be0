// The URL parts record (collections_web_records.h): its destructor and its setters. Each setter
// assigns a FrameworkString field from the FrameworkString at `source` (nothing when the field
// already has the same characters; otherwise a fresh copy, a null source leaving the field
// null). The user name and password are login texts: their old blocks are wiped when replaced
// or freed.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// Frees fragment, query, parameters, path, host, password, user and scheme in this order (the
// login texts wiped); null fields are skipped. The words keep their values.
void UrlPartsDestroy(uint32_t record);
// scheme = scheme; port = 0, also when the scheme is the same.
void UrlSetScheme(uint32_t record, uint32_t scheme);
// user = user; password = password when it holds a non-empty text, otherwise the one-byte empty
// text (never null).
void UrlSetUserInfo(uint32_t record, uint32_t user, uint32_t password);
void UrlSetHostAndPort(uint32_t record, uint32_t host, uint32_t port);
void UrlSetPath(uint32_t record, uint32_t path);
void UrlSetParameters(uint32_t record, uint32_t parameters);
void UrlSetQuery(uint32_t record, uint32_t query);
void UrlSetFragment(uint32_t record, uint32_t fragment);

}  // namespace tavo::online::collections
