// What a child process that ran a driver library hands back over its pipe:
// records of a kind byte, a 4-byte length (little endian) and that many
// bytes. Making and parsing records only; driver_child.cc moves the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelpo::manager {

enum class AnswerKind : char {
  kStep = 's',          // where the child is now, in words: "in SQLGetInfo"
  kExitStatus = 'x',    // the library ended the process with this status (decimal)
  kResult = 'r',        // the probe's result (decimal)
  kText = 't',          // the message for the user
  kKey = 'k',           // one key after the setup: name, NUL, value
  kKeysComplete = 'c',  // every key after the setup has been sent
  kOverflow = 'o',      // the library wrote past the records or buffer it was given
  kEnd = 'e',           // the work is done; nothing follows
};

// The most a child may send; the parent stops a child that sends more.
constexpr std::size_t kMaxAnswerBytes = 4u << 20;

struct AnswerRecord {
  AnswerKind kind;
  std::string_view payload;
};

std::string answerRecord(AnswerKind kind, std::string_view payload = {});
// The records of `bytes` in order; false when a record is cut off or of an
// unknown kind (records before it are in `records`).
bool parseAnswerRecords(std::string_view bytes, std::vector<AnswerRecord> &records);

// A key record's payload, and back: false unless it holds one NUL and both
// parts fit a record's field.
std::string keyPayload(std::string_view name, std::string_view value);
bool splitKeyPayload(std::string_view payload, std::string_view &name, std::string_view &value);

}  // namespace kelpo::manager
