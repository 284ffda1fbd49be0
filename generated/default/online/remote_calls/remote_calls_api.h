// The remote-call service's public operations (online framework subsystem 54), one header per
// topic.
#pragma once

// The framework root of the calling thread's instance, its core and its pending-call table.
#include "online/remote_calls/singleton_access.h"
// The per-instance object-registry variable.
#include "online/remote_calls/object_registry_variable.h"

// The named list and the keyed named map: copies and teardown; the empty operation.
#include "online/remote_calls/named_records.h"
// The protocol registry: its serving map, its protocol table, registration, lookup and removal.
#include "online/remote_calls/protocol_registry.h"
// The registry's built-in server protocol and its object set.
#include "online/remote_calls/registry_server_protocol.h"
// The registry user (the service objects' base), the facades' teardown and the service-call
// client.
#include "online/remote_calls/protocol_registry_user.h"
// The instance's object registry and the announcement of new objects.
#include "online/remote_calls/object_announcements.h"
// The protocol id table and its owner.
#include "online/remote_calls/protocol_id_tables.h"
// The derived address-pair record.
#include "online/remote_calls/address_pair_records.h"
// The thirty-method service's method table (data only).
#include "online/remote_calls/service30_method_table.h"
// The thirty-method service's list of u32 values and its wire form.
#include "online/remote_calls/service30_lists.h"
// The reply readers of the thirty-method service, written from its method table.
#include "online/remote_calls/service30_reply_readers.h"
// The thirty-method service's serving side: its method entries and slots, its dispatcher and
// default implementation, and the request endpoint that serves requests by the protocol registry.
#include "online/remote_calls/service30_methods.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/request_endpoint.h"
// The thirty-method service's call arguments, request builders and call wrappers.
#include "online/remote_calls/service30_call_arguments.h"
#include "online/remote_calls/service30_request_builders.h"
#include "online/remote_calls/service30_call_wrappers.h"
// The reply dispatch of the thirty-method service's client (its proxy's slot 22).
#include "online/remote_calls/service30_reply_dispatch.h"
// Completion of the calls that request operations drive, by their call ids.
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
// The service client, the glue's entries to it, its ticket request operation and where its login
// obtains a ticket.
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/remote_calls/ticket_source.h"
// The server sessions' login through the service client.
#include "online/remote_calls/service_client_session.h"
// The session: its entry map and its refresh.
#include "online/remote_calls/session/session.h"
// Web requests: the list request's address, its string-list document and the request reply step.
#include "online/remote_calls/web_requests/list_request_address.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/remote_calls/web_requests/web_request_tasks.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/service_objects/small_service_routines.h"
#include "online/remote_calls/service_objects/member_forwarders.h"
// Peer links: the link record and the two open-link operations with their step chain.
#include "online/remote_calls/peer_links/open_link_operations.h"
// Client tasks: the request provider stage, one call of the thirty-method service, the starters.
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/client_tasks/worker_tasks.h"
#include "online/remote_calls/client_tasks/dual_service_facade.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/request_tasks/request_task_completion.h"
#include "online/remote_calls/request_tasks/cached_object_fetch.h"
#include "online/remote_calls/request_tasks/cached_object_proxy.h"
#include "online/remote_calls/request_tasks/session_retry.h"
#include "online/remote_calls/service_objects/service_objects.h"
// The query and fetch tasks, their exchange with the peer and the peer key entries.
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
// The fixed-account call operation.
#include "online/remote_calls/fixed_account/fixed_account_call.h"
// The endpoint-link operation.
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"
#include "online/remote_calls/endpoint_links/link_registration.h"
// The address cache, the title-server connect operation and the title service's address step.
#include "online/remote_calls/title_servers/address_cache.h"
// Peer endpoints: construction, teardown, the open-link, link-release and close entries.
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_neighbours.h"
#include "online/remote_calls/peer_links/link_release_operation.h"
#include "online/remote_calls/service_objects/local_address_announcements.h"
#include "online/remote_calls/service_objects/named_address_entries.h"
#include "online/remote_calls/service_objects/timed_service_requests.h"
// The lookup-then-open operation.
#include "online/remote_calls/title_servers/lookup_open_operation.h"
// The endpoint-stopping task's steps.
#include "online/remote_calls/title_servers/endpoint_stop_steps.h"
#include "online/remote_calls/title_servers/title_server_connect_task.h"
#include "online/remote_calls/title_servers/connection_request.h"
#include "online/remote_calls/request_tasks/call_driven_steps.h"
#include "online/remote_calls/web_requests/web_request_task_class.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
