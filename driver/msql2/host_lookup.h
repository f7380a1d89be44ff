// Looking a server's host name up within the opening's deadline. The
// system's resolver may wait for a silent name server far longer than any
// login limit, and a blocking lookup cannot be interrupted, so the lookup
// runs as an asynchronous request of the C library (getaddrinfo_a) that
// the caller stops waiting for at the deadline.
#pragma once

#include <netinet/in.h>

#include "socket_wait.h"

namespace msql {

enum class LookupOutcome { Found, NotFound, TimedOut };

// The IPv4 address of `host` (a dotted address is taken as it is, without
// a lookup).
LookupOutcome lookUpHost(const char *host, const Deadline &deadline, in_addr *address);

}  // namespace msql
