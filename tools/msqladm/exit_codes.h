// msqladm's exit statuses; usage() lists them for the user.
#pragma once

namespace kelpo::msqladm {

constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;     // the server answered the request with an error
constexpr int kExitNoServer = 2;    // no connection, or the connection was lost
constexpr int kExitNotDropped = 3;  // drop was not confirmed
constexpr int kExitUsage = 64;      // EX_USAGE: a command line msqladm does not take

}  // namespace kelpo::msqladm
