// What the value of a connection or statement option is, from one table of
// the options ODBC defines (2.x's, and the 3.x attributes that share their
// numbers and reach a driver through the 2.x calls). The option methods read
// and set each option by its kind: a text through a buffer of its own, a
// number by value, and never one for the other.
#ifndef KELPO_JAVA_BRIDGE_OPTION_KINDS_H
#define KELPO_JAVA_BRIDGE_OPTION_KINDS_H

#include <cstdint>

namespace kelpo {
namespace javabridge {

enum class OptionKind {
  number,   // an integer, passed by value
  text,     // a zero-terminated string, passed by its address
  address,  // a pointer or a window handle: no Java value can stand for one
  unknown,  // not in the table: driver-specific (1000 and up) or undefined
};

// The kind of option, for SQLSetConnectOption and SQLGetConnectOption (which
// take the statement options as well, for all of a connection's statements)
// and for SQLSetStmtOption and SQLGetStmtOption.
OptionKind optionKind(uint16_t option);

}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_OPTION_KINDS_H
