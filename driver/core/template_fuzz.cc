// Fuzzes the template writer and its expansion with parameter values, and
// the conversions of result texts.
//
// Input: one byte choosing the value and its delimiters, then the SQL text
// and a value, separated by the first NUL.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert.h"
#include "param_text.h"
#include "template.h"

namespace kelpo::driver {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  uint8_t choice = data[0];
  std::string input(reinterpret_cast<const char *>(data + 1), size - 1);
  size_t split = input.find('\0');
  std::string sql = input.substr(0, split);
  std::string value = split == std::string::npos ? "" : input.substr(split + 1);

  std::vector<char> tmpl(templateSize(sql));
  writeTemplate(sql, tmpl.data());
  if (std::strlen(tmpl.data()) + 1 != tmpl.size()) std::abort();

  // With every marker unbound, the expansion gives the SQL text back.
  std::vector<char> buffer(sql.size() + 1);
  QueryWriter same(buffer.data(), buffer.size());
  expandTemplate(
      tmpl.data(),
      [](int, char, char, QueryWriter &out) {
        out.put('?');
        return true;
      },
      same);
  if (same.overflow() || same.text() != sql) std::abort();

  // Bound values, into a buffer that may be too small.
  int markers = countMarkers(tmpl.data());
  for (int n = 1; n <= markers; ++n) {
    long at = findMarkerGroup(tmpl.data(), n);
    if (at < 0 || tmpl[at + 1] != '%') std::abort();
    tmpl[at] = tmpl[at + 3] = (choice & 1) ? '\'' : ' ';
    tmpl[at + 2] = "sdg?"[(choice >> 1) & 3];
  }
  std::vector<char> small(1 + choice % 64 + sql.size());
  QueryWriter out(small.data(), small.size());
  expandTemplate(
      tmpl.data(),
      [&](int, char conversion, char open, QueryWriter &w) {
        if (conversion == 's')
          writeTextValue(w, value, open);
        else
          writeBare(w, value.substr(0, 8), open);
        return true;
      },
      out);
  if (out.length() >= small.size()) std::abort();

  std::string wide =
      utf16leToUtf8(reinterpret_cast<const unsigned char *>(value.data()), value.size());
  (void)wide;
  float f = 0;
  double d = 0;
  textToFloat(value.c_str(), &f);
  TextNumber real = textToDouble(value.c_str(), &d);
  // A known byte count changes no answer.
  double counted = 0;
  if (textToDouble(value.c_str(), value.size(), &counted) != real ||
      (real == TextNumber::Converted && std::memcmp(&counted, &d, sizeof d) != 0))
    std::abort();
  int64_t integer = 0;
  textToInteger(value.c_str(), INT32_MIN, INT32_MAX, &integer);
  TextNumber whole = textToInteger(value.c_str(), 0, UINT32_MAX, &integer);
  int64_t countedInteger = 0;
  if (textToInteger(value.c_str(), value.size(), 0, UINT32_MAX, &countedInteger) != whole ||
      (whole == TextNumber::Converted && countedInteger != integer))
    std::abort();
  char target[8];
  textToChar(value.c_str(), target, choice % 9);
  return 0;
}

}  // namespace kelpo::driver
