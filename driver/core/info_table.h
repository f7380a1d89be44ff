// What SQLGetInfo answers, by information type.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace kelpo::driver {

enum class InfoKind {
  Text,           // a constant text
  Small,          // SQLUSMALLINT
  Integer,        // SQLUINTEGER (bit masks and counts)
  ServerVersion,  // text from the server greeting; needs a connection
  ServerName,     // the host connected to; needs a connection
};

struct InfoAnswer {
  SQLUSMALLINT type;
  const char *name;  // for the trace
  InfoKind kind;
  const char *text;    // Text
  SQLUINTEGER number;  // Small, Integer
};

// Null for a type the driver does not answer.
const InfoAnswer *findInfoAnswer(SQLUSMALLINT type);

}  // namespace kelpo::driver
