// Where the client library for mSQL 1.x servers (built with KELPO_MSQL1)
// behaves differently from the one for mSQL 2.x servers. The operations the
// 1.x library lacks (index list, server statistics, configuration file) are
// left out of msql.h and built from 2.x-only sources.
#pragma once

#include "msql_wire.h"

namespace msql::profile {

#ifdef KELPO_MSQL1
constexpr int kProtocolLevel = wire::kLevel1;
// Login name when neither the caller nor USER gives one.
constexpr char kFallbackLogin[] = "mSQL";
// Length the client reports for the one column of a database or table list.
constexpr int kCatalogColumnLength = 19;
// msqlSendQuery passes back the status line's number or the row count; 1.x
// callers only learn success (0) or failure (-1).
constexpr bool kQueryReturnsCount = false;
// msqlCopyError clears the rest of the caller's MSQL_ERROR_TEXT_SIZE
// bytes, so no older text survives behind the NUL.
constexpr bool kCopyErrorClearsBuffer = true;
#else
constexpr int kProtocolLevel = wire::kLevel2;
constexpr char kFallbackLogin[] = "unknown";
constexpr int kCatalogColumnLength = 35;
constexpr bool kQueryReturnsCount = true;
constexpr bool kCopyErrorClearsBuffer = false;
#endif

}  // namespace msql::profile
