// Where a service client's login obtains its ticket: the program's own server. The console's
// ticket servers are gone; a login names a principal and its credential to our server, which
// answers with a ticket sealed for itself (its key is the wrapping transport's setting
// net_ticket_server_key) and the principal's identity word, and later opens the client's ticket
// request and answers it (call_handlers/transport/wrapping_transport.h: InstallRegistrations). The source
// is installed by the program (the link to its server) or by a test; without one a login cannot
// start and fails with the default failure. A framework reset forgets the installed source.
#pragma once

#include <cstdint>
#include <string>

namespace tavo::online::remote_calls {

class TicketSource {
 public:
  virtual ~TicketSource() = default;
  // The login of the principal `name` with `credential` (a secret: never logged, and the caller
  // wipes its copy after the call). A new sealed ticket (client_proxies/sealing/sealed_ticket.h, count 1,
  // the caller's) and the principal's identity word in `identity`; 0 when the login is refused.
  virtual uint32_t Login(const std::string& name, const std::string& credential,
                         uint32_t* identity) = 0;
  // The ticket request of `operation` in the pooled buffer `request` handed to the server, its
  // answer to be written into the pooled buffer `answer`. kAnswered: written now; kPending: the
  // source writes it later and then calls CompleteTicketExchange(operation, delivered) (the
  // operation waits until then); kNotDelivered: the server was not reached.
  enum class Outcome { kAnswered, kPending, kNotDelivered };
  virtual Outcome Exchange(uint32_t operation, uint32_t request, uint32_t answer) = 0;
  // The operation of a pending exchange is going (its client was torn down): the source must
  // neither write its answer nor complete it after this call.
  virtual void Abandon(uint32_t operation) { (void)operation; }
};

// The installed source (not owned), or nullptr.
void InstallTicketSource(TicketSource* source);
TicketSource* InstalledTicketSource();

}  // namespace tavo::online::remote_calls
