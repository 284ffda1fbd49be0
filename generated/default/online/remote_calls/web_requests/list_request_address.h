// The list request's address and header line: HTTPS to the list host (a process-wide setting of
// the request layer, host or host:port; none by default, so no list request is made), the fixed
// path and query pieces around the request's two texts, each text percent-encoded so that no
// value can change the host, the path or the query. Transfers then go through the framework's
// HTTP client, with peer verification on and under the network layer's reach policy.
#pragma once

#include <string>
#include <string_view>

namespace tavo::online::remote_calls {

// The fixed pieces: scheme, then the host, then kListRequestPath, the first text,
// kListRequestSecondQuery, the second text and kListRequestTail.
inline constexpr char kListRequestScheme[] = "https://";
inline constexpr char kListRequestPath[] = "/lists?title=";
inline constexpr char kListRequestSecondQuery[] = "&name=";
inline constexpr char kListRequestTail[] = "&format=json";
// The one header line of the request.
inline constexpr char kListRequestHeaderLine[] = "Accept: application/json";

// The list host the program sets ("" none). A host that is not a name or address with an
// optional port (letters, digits, '.', '-', one ':' before a port of digits; or a bracketed IPv6
// address) is refused: false, the host unchanged.
bool SetListRequestHost(std::string_view host);
// The host in force: the program's, else the net_list_host setting when it is a host text, else "".
std::string ListRequestHost();

// Every byte but the unreserved ones (letters, digits, '-', '.', '_', '~') as %XX (capitals).
std::string PercentEncode(std::string_view text);
// The request's address for the two texts, "" while no host is set.
std::string BuildListRequestAddress(std::string_view first, std::string_view second);

}  // namespace tavo::online::remote_calls
