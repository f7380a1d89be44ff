// Where the driver for mSQL 1.x servers differs from the driver for mSQL 2.x
// servers. The 1.x build gets KELPO_MSQL1 from its client library; this is
// the one place that looks at it, and the driver's code asks these values.
#pragma once

#include "msql_wire.h"

// The build names each driver (driver/core/CMakeLists.txt): KELPO_DRIVER_NAME
// goes in brackets before every trace line and message, KELPO_DRIVER_FILE is
// SQLGetInfo's SQL_DRIVER_NAME. The fallbacks are the 2.x driver's.
#ifndef KELPO_DRIVER_NAME
#define KELPO_DRIVER_NAME "mSQL 2.x"
#endif
#ifndef KELPO_DRIVER_FILE
#define KELPO_DRIVER_FILE "libkelpodr2.so"
#endif

namespace kelpo::driver::profile {

#ifdef KELPO_MSQL1
constexpr int kProtocolLevel = msql::wire::kLevel1;
// The 1.x query call answers 0 for success and keeps no row count.
constexpr bool kQueryReturnsCount = false;
#else
constexpr int kProtocolLevel = msql::wire::kLevel2;
// The query call answers the number of rows the statement touched.
constexpr bool kQueryReturnsCount = true;
#endif

// The field type code of real numbers: 3 from 1.x servers, 4 from 2.x
// servers (where 3 is unknown).
constexpr int kRealFieldType = msql::wire::realType(kProtocolLevel);

// Whether a query call's answer means success: a count of 0 or more, or
// exactly 0 where the call answers no count.
constexpr bool querySucceeded(int reply) { return kQueryReturnsCount ? reply >= 0 : reply == 0; }

}  // namespace kelpo::driver::profile
