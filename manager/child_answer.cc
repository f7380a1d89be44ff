/*
 * Builds and parses the records a driver child sends over its pipe: a kind byte, a 4-byte
 * little-endian length, then that many payload bytes. answerRecord writes one record, and
 * parseAnswerRecords turns a byte string back into views over those same bytes. keyPayload and
 * splitKeyPayload pack a key's name and value around a NUL inside one payload and unpack them
 * again.
 */
#include "child_answer.h"

#include <cstdint>

#include "drv_entry.h"

namespace kelpo::manager {
namespace {

constexpr std::size_t kHeaderBytes = 5;
// Every kind byte parseAnswerRecords accepts, one for each of the eight AnswerKind values.
constexpr std::string_view kKinds = "sxrtkcoe";

}  // namespace

std::string answerRecord(AnswerKind kind, std::string_view payload) {
  std::string record(1, static_cast<char>(kind));
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (int shift = 0; shift < 32; shift += 8) record += static_cast<char>((length >> shift) & 0xFF);
  record.append(payload);
  return record;
}

bool parseAnswerRecords(std::string_view bytes, std::vector<AnswerRecord> &records) {
  while (!bytes.empty()) {
    if (bytes.size() < kHeaderBytes || kKinds.find(bytes[0]) == std::string_view::npos) {
      return false;
    }
    std::uint32_t length = 0;
    // Bytes 4 down to 1 rebuild the little-endian length; for example, 05 00 00 00 gives 5.
    for (int i = 4; i >= 1; --i) length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    // bytes.size() is at least kHeaderBytes here, so the subtraction cannot wrap.
    if (length > bytes.size() - kHeaderBytes) return false;
    records.push_back({static_cast<AnswerKind>(bytes[0]), bytes.substr(kHeaderBytes, length)});
    bytes.remove_prefix(kHeaderBytes + length);
  }
  return true;
}

std::string keyPayload(std::string_view name, std::string_view value) {
  std::string payload(name);
  payload += '\0';
  payload.append(value);
  return payload;
}

bool splitKeyPayload(std::string_view payload, std::string_view &name, std::string_view &value) {
  const std::size_t nul = payload.find('\0');
  if (nul == std::string_view::npos) return false;
  name = payload.substr(0, nul);
  value = payload.substr(nul + 1);
  constexpr std::size_t kFieldChars = kDrvTextSize - 1;
  return name.size() <= kFieldChars && value.size() <= kFieldChars &&
         value.find('\0') == std::string_view::npos;
}

}  // namespace kelpo::manager
