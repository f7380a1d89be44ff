// Fuzzes the parsers that read what a server sends: the leading number,
// error replies, greetings, status lines, row packets, config lines and
// server addresses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config_parse.h"
#include "msql.h"
#include "packed_rows.h"
#include "reply.h"
#include "row_decode.h"
#include "server_address.h"

namespace {

// A row the packed rows take straight from its packet reads back as the
// general way (splitRow, append) stores it; a packet the general way
// refuses, they refuse too, and one they decline leaves them as they were.
void checkPlainRow(std::string_view view, int width) {
  std::vector<msql::RowValue> split(static_cast<size_t>(width));
  size_t textBytes = 0;
  bool decoded = msql::splitRow(view, width, split.data(), &textBytes) == msql::RowError::None;
  // A first row of empty texts: the first row always goes the general way.
  msql::PackedRows plain;
  std::vector<msql::RowValue> empty(split.size(), msql::RowValue{"", 0, false});
  if (!plain.append(width, empty.data(), empty.size())) return;
  bool stored = plain.appendPlain(view, width);
  if (!stored || !decoded) {
    if (stored || plain.count() != 1) __builtin_trap();
    return;
  }
  for (const auto &value : split)
    if (value.null) __builtin_trap();  // NULLs go the general way
  msql::PackedRows general;
  if (!general.append(width, split.data(), textBytes)) return;
  std::vector<char *> a(split.size()), b(split.size());
  std::vector<uint32_t> aLengths(a.size()), bLengths(b.size());
  general.fill(general.rowAt(0), a.data(), aLengths.data());
  if (plain.fill(plain.rowAt(1), b.data(), bLengths.data()) == nullptr) __builtin_trap();
  for (size_t i = 0; i < a.size(); ++i)
    if (aLengths[i] != bLengths[i] || aLengths[i] != split[i].size ||
        std::string_view(a[i], aLengths[i] + 1) != std::string_view(b[i], bLengths[i] + 1))
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  int width = data[0] % 16;  // rows hold 1 to 16 values
  // A copy of exactly the payload, so that a read past it is caught.
  std::string payload(reinterpret_cast<const char *>(data + 1), size - 1);
  std::string_view view(payload);

  msql::leadingNumber(view);
  std::string error = msql::errorTextOf(view);
  if (error.size() > MSQL_ERROR_TEXT_SIZE - 1) __builtin_trap();
  msql::Greeting greeting = msql::parseGreeting(view);
  if (greeting.hasVersion && msql::versionTextOf(greeting.version).size() > msql::kVersionTextLimit)
    __builtin_trap();
  msql::parseStatusLine(view);

  std::vector<std::optional<std::string_view>> values;
  if (msql::decodeRow(view, width + 1, &values) == msql::RowError::None) {
    if (values.size() != static_cast<size_t>(width + 1)) __builtin_trap();
    size_t textBytes = 0;
    for (const auto &value : values) {
      if (value && (value->data() < view.data() ||
                    value->data() + value->size() > view.data() + view.size()))
        __builtin_trap();
      if (value) textBytes += value->size() + 1;
    }
    // The room a stored row's texts are given must be exactly what they take.
    std::vector<msql::RowValue> split(static_cast<size_t>(width + 1));
    size_t reported = 0;
    if (msql::splitRow(view, width + 1, split.data(), &reported) != msql::RowError::None ||
        reported != textBytes)
      __builtin_trap();
  }
  checkPlainRow(view, width + 1);

  msql::ConfigTable table;
  bool inSection = (data[0] & 0x80) != 0;
  msql::applyConfigLine(&table, &inSection, view, 1);
  // The bytes as a whole file: every piece is shorter than the line buffer
  // and the pieces use up the text.
  std::string_view rest = view;
  for (int lineNumber = 1; !rest.empty(); ++lineNumber) {
    size_t before = rest.size();
    std::string_view line = msql::takeConfigLine(&rest);
    if (line.size() >= msql::kConfigLineSize || rest.size() >= before) __builtin_trap();
    msql::applyConfigLine(&table, &inSection, line, lineNumber);
  }
  for (const char *name : {"pid_file", "unix_port", "inst_dir", "msql_user"}) {
    auto text = table.expandedText(name);
    if (text && text->size() > msql::kConfigTextLimit) __builtin_trap();
  }

  msql::ServerAddress address = msql::parseServerAddress(view);
  if (address.port && (*address.port < 1 || *address.port > msql::kHighestPort)) __builtin_trap();
  return 0;
}
