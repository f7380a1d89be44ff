/*
 * Writes one marker's value into the expanded query from the application's buffers.
 * writeParamValue picks a path by slot. A paramCType of 0 marks an SQLSetParam slot, read
 * according to the conversion character. Any other C type marks an SQLBindParameter slot, whose
 * indicator is read at the time of writing before the text, float, double or integer helper runs.
 * A refused value fills ParamFailure with an SQLSTATE and message and returns false.
 */
#include "param_values.h"

#include <cstring>
#include <string>
#include <string_view>

#include "c_type_codes.h"
#include "param_text.h"

namespace kelpo::driver {

namespace {

template <typename Number>
Number readValue(const void *buffer) {
  Number value;
  std::memcpy(&value, buffer, sizeof value);  // the caller's buffer may be unaligned
  return value;
}

bool fail(ParamFailure &failure, const char *sqlState, const char *message) {
  failure.sqlState = sqlState;
  failure.message = message;
  return false;
}

// Length in bytes of a UTF-16 text up to its U+0000, looking at no more
// than `limit` bytes.
size_t utf16Length(const unsigned char *bytes, size_t limit) {
  // Steps one 2-byte unit at a time and never reads past limit; with limit 5 and no zero unit it
  // stops at 4, so an odd trailing byte is left out.
  size_t i = 0;
  while (i + 1 < limit && (bytes[i] != 0 || bytes[i + 1] != 0)) i += 2;
  return i;
}

// A slot set by SQLSetParam: the text up to its NUL, and no more than
// cbColDef characters when that was given.
bool writeSetParamText(const STMT &stmt, int slot, char open, QueryWriter &out) {
  const auto *text = static_cast<const char *>(stmt.paramValue[slot]);
  SQLLEN limit = stmt.paramLimit[slot];
  // A cbColDef of 0 gives an empty text, which is written as ''.
  size_t length = limit == SQL_NTS ? std::strlen(text) : strnlen(text, static_cast<size_t>(limit));
  writeTextValue(out, std::string_view(text, length), open);
  return true;
}

// A text slot of SQLBindParameter: the length cell gives SQL_NTS or a byte
// count; the text also ends at a NUL inside it.
bool writeBoundText(const STMT &stmt, int slot, SQLLEN indicator, char open, QueryWriter &out,
                    ParamFailure &failure) {
  const auto *bytes = static_cast<const unsigned char *>(stmt.paramValue[slot]);
  SQLLEN bufferLength = stmt.paramLimit[slot];
  size_t limit = bufferLength > 0 ? static_cast<size_t>(bufferLength) : SIZE_MAX;
  // SQL_NTS is itself negative, so it is let through before the other negative values are refused.
  if (indicator != SQL_NTS && indicator < 0)
    return fail(failure, "S1090", "[SQLExecute] invalid string or buffer length");
  // A byte count overrides the buffer length: indicator 3 on "abcdef" writes abc.
  if (indicator >= 0) limit = static_cast<size_t>(indicator);

  if (stmt.paramCType[slot] == SQL_C_WCHAR) {
    size_t length = utf16Length(bytes, limit);
    writeTextValue(out, utf16leToUtf8(bytes, length), open);
    return true;
  }
  // Binary bytes are treated like characters, so they end at the first zero byte.
  const auto *text = reinterpret_cast<const char *>(bytes);
  writeTextValue(out, std::string_view(text, strnlen(text, limit)), open);
  return true;
}

bool writeBoundInteger(const STMT &stmt, int slot, char open, QueryWriter &out) {
  const void *value = stmt.paramValue[slot];
  long long number = 0;
  // Each width is read at its own size and widened to long long, which holds every uint32_t value.
  switch (stmt.paramCType[slot]) {
    case SQL_C_LONG:
    case SQL_C_SLONG: number = readValue<int32_t>(value); break;
    case SQL_C_ULONG: number = readValue<uint32_t>(value); break;
    case SQL_C_SHORT:
    case SQL_C_SSHORT: number = readValue<int16_t>(value); break;
    case SQL_C_USHORT: number = readValue<uint16_t>(value); break;
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: number = readValue<int8_t>(value); break;
    case SQL_C_UTINYINT:
    case SQL_C_BIT: number = readValue<uint8_t>(value); break;
    case SQL_C_SBIGINT: number = readValue<int64_t>(value); break;
    // The largest uint64_t values do not fit in long long, so this case formats the unsigned value
    // directly.
    case SQL_C_UBIGINT: {
      writeBare(out, std::to_string(readValue<uint64_t>(value)), open);
      return true;
    }
    default: break;
  }
  writeBare(out, formatInteger(number), open);
  return true;
}

bool writeNumber(bool formatted, const std::string &text, char open, QueryWriter &out,
                 ParamFailure &failure) {
  if (!formatted) return fail(failure, "22003", "[SQLExecute] numeric value out of range");
  writeBare(out, text, open);
  return true;
}

}  // namespace

bool writeParamValue(const STMT &stmt, int n, char conversion, char open, QueryWriter &out,
                     ParamFailure &failure) {
  // n counts from 1. A marker that was never given a conversion, or one numbered beyond the slots,
  // has no slot to read.
  if (conversion == '?' || n > kMaxParams) {
    out.put('?');  // never bound: the server reports the marker
    return true;
  }
  int slot = n - 1;
  std::string text;

  if (stmt.paramCType[slot] == 0) {  // set by SQLSetParam
    switch (conversion) {
      case 's': return writeSetParamText(stmt, slot, open, out);
      case 'd':
        // With slot C type 0, SQLSetParam stores 'd' only for SQL_C_LONG and SQL_C_SLONG and 'g'
        // only for SQL_C_FLOAT, so these reads match its buffers.
        writeBare(out, formatInteger(readValue<int32_t>(stmt.paramValue[slot])), open);
        return true;
      default: {
        bool ok = formatFloat(readValue<float>(stmt.paramValue[slot]), text);
        return writeNumber(ok, text, open, out, failure);
      }
    }
  }

  // The indicator is read now rather than at bind time, so the caller may change it between
  // executions; a missing indicator cell counts as SQL_NTS.
  SQLLEN indicator = stmt.paramIndicatorPtr[slot] ? *stmt.paramIndicatorPtr[slot] : SQL_NTS;
  if (indicator == SQL_NULL_DATA) {
    // NULL goes out between blanks whatever the group's own delimiter is, so it is never quoted.
    writeBare(out, "NULL", ' ');
    return true;
  }
  // SQLBindParameter accepts a null value pointer only when a length cell is given; when that cell
  // does not hold SQL_NULL_DATA, the call ends here.
  if (stmt.paramValue[slot] == nullptr)
    return fail(failure, "S1009", "[SQLExecute] NULL == rgbValue");
  switch (stmt.paramCType[slot]) {
    case SQL_C_CHAR:
    case kCharAliasCType:
    case SQL_C_BINARY:
    case SQL_C_WCHAR: return writeBoundText(stmt, slot, indicator, open, out, failure);
    case SQL_C_FLOAT: {
      bool ok = formatFloat(readValue<float>(stmt.paramValue[slot]), text);
      return writeNumber(ok, text, open, out, failure);
    }
    case SQL_C_DOUBLE: {
      bool ok = formatDouble(readValue<double>(stmt.paramValue[slot]), text);
      return writeNumber(ok, text, open, out, failure);
    }
    default: return writeBoundInteger(stmt, slot, open, out);
  }
}

}  // namespace kelpo::driver
