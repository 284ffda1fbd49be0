// The URL record (collections::UrlParts: scheme, user, password, host, port, path, parameters,
// query, fragment; every text a FrameworkString, the port a number): construction from a text,
// parsing, composition, its text form on a builder; the small text-and-number record; the
// endpoint address's text accessors.
//
// Texts are read within their own characters (at most kUrlTextMax bytes each). The user name and
// password are login texts: their blocks are wiped when replaced or freed, and host copies of
// composed URLs are wiped; none is ever logged.
#pragma once

#include <cstdint>
#include <string>

#include "online/collections/collections_web_records.h"
#include "online/collections/url_parts.h"
#include "online/shared_objects/network/address_texts.h"

namespace tavo::online::shared_objects {

using UrlRecord = collections::UrlParts;

// The URL syntax's texts: the scheme delimiter, the path slash, the user-information terminator,
// the user-password and host-port separator, the parameter, query and fragment introducers.
inline constexpr char kUrlSchemeTerminator[] = "://";
inline constexpr char kUrlPathLead[] = "/";
inline constexpr char kUrlUserInfoTerminator[] = "@";
inline constexpr char kUrlSeparator[] = ":";
inline constexpr char kUrlParametersLead[] = ";";
inline constexpr char kUrlQueryLead[] = "?";
inline constexpr char kUrlFragmentLead[] = "#";
// The scheme of the framework's services, and the default host.
inline constexpr char kUrlDefaultScheme[] = "https";
inline constexpr char kUrlDefaultHost[] = "localhost";

// Constructs the record: scheme and host their defaults, port 0, the other texts empty; then
// UrlRecordParse of the C string `text` (0 as the empty text). Returns the record.
uint32_t UrlRecordInit(uint32_t record, uint32_t text);
// Replaces every field from the C string `text`: scheme before "://" (the default scheme when
// empty), then the authority up to the first "/", split at "@" into user information
// (user ":" password) and host ":" port, the rest the path, from which the fragment ("#"), the
// query ("?") and the parameters (";") are cut in that order. The port is the leading decimal
// number of its text (the C runtime's conversion: spaces and a sign accepted, saturating), 0
// when absent. A text without "://" is all scheme, every other part empty.
void UrlRecordParse(uint32_t record, uint32_t text);
// `out` (a FrameworkString, constructed here) = the path, then ";" parameters, "?" query and
// "#" fragment for each that is not empty.
void UrlRecordComposeTail(uint32_t out, uint32_t record);
// `out` = scheme "://" [user [":" password] "@"] host [":" port] "/" path and each non-empty tail
// with its lead. A password without a user, port 0 and empty tails are left out. The old text
// of `out` is freed (wiped).
void ComposeUrlText(uint32_t out, uint32_t record);
// The full text into `out`, a FrameworkString constructed here (the old word is not read).
void UrlRecordToText(uint32_t out, uint32_t record);
// The composed text as host text (callers wipe it: it may hold a login).
std::string UrlRecordHostText(uint32_t record);
// Appends the record's full text to the builder; returns the builder.
uint32_t TextBuilderAppendUrl(uint32_t builder, uint32_t record);

// The record's destructor (collections' URL parts destructor, login texts wiped).
inline constexpr auto UrlRecordDestroy = &collections::UrlPartsDestroy;

// --- Text-and-number record: first (text), number (u32), second, third (texts) ------------------

// Assigns first, number, second, third in that order (texts copied from the C strings).
void TextNumberRecordSet(uint32_t record, uint32_t first, uint32_t number, uint32_t second,
                         uint32_t third);
// first, second and third the empty text, number 0.
void TextNumberRecordClear(uint32_t record);

// The holder of a text-and-number record: its first word points at the record. Each operation
// works on the held record; a holder whose word names no record changes nothing.
// TextNumberRecordSet on the held record.
void TextNumberHolderSet(uint32_t holder, uint32_t first, uint32_t number, uint32_t second,
                         uint32_t third);
// TextNumberRecordClear on the held record.
void TextNumberHolderClear(uint32_t holder);
// The held record's second / third text = a copy of the FrameworkString `source`'s text; nothing
// is freed or copied when both already hold the very same characters. A source of 0 changes
// nothing.
void TextNumberHolderSetSecond(uint32_t holder, uint32_t source);
void TextNumberHolderSetThird(uint32_t holder, uint32_t source);

// --- The URL of an HTTP request -----------------------------------------------------------------

// The libcurl option number of a transfer's URL.
inline constexpr uint32_t kCurlOptionUrl = 10002;
// Sets the request's URL to the record's full text (UrlRecordToText) through the request's text
// option setter; true when libcurl took it. The composed text (it may hold a login) is wiped and
// freed either way.
bool HttpRequestSetUrl(uint32_t request, uint32_t record);

// --- The endpoint address's text --------------------------------------------------------------

// Renders the address's text (BuildEndpointAddressText) when its text-current byte is 0.
void EndpointAddressEnsureText(uint32_t address);
// The address's current text (rendered first when stale); owned by the address. The address
// texts' getter under its other name.
inline constexpr auto EndpointAddressGetText = &GetEndpointAddressText;
// Appends the address's current text to the builder; returns the builder.
uint32_t TextBuilderAppendEndpointAddress(uint32_t builder, uint32_t address);

}  // namespace tavo::online::shared_objects
