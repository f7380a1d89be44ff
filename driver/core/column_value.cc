/*
 * Stores one value of the current row for the cases that the inline storeColumnValue passes on: an
 * SQL NULL, and every C type other than SQL_C_CHAR, SQL_C_LONG and SQL_C_DOUBLE. The C type code
 * is looked up in kResultCTypes, with a direct index for four common codes and a search for the
 * rest. The entry's kind then picks the conversion: a text copy, a byte copy, an integer checked
 * against the entry's bounds and narrowed to its size, a float, or a double. The length cell is
 * written only when the outcome is Converted, so a failed number leaves both of the caller's
 * buffers untouched.
 */
#include "column_value.h"

#include <cstring>

#include "c_type_codes.h"
#include "trace.h"

namespace kelpo::driver {

namespace {

// The C types bound most often, found without a search: it runs for every
// bound value of every fetched row.
constexpr std::size_t kCharEntry = 0, kLongEntry = 3, kFloatEntry = 13, kDoubleEntry = 14;
// These asserts tie the fixed indexes to the table at compile time: if kResultCTypes is reordered,
// the build stops instead of resultCType handing back the wrong entry.
static_assert(kResultCTypes[kCharEntry].code == SQL_C_CHAR);
static_assert(kResultCTypes[kLongEntry].code == SQL_C_LONG);
static_assert(kResultCTypes[kFloatEntry].code == SQL_C_FLOAT);
static_assert(kResultCTypes[kDoubleEntry].code == SQL_C_DOUBLE);
// What storeColumnValue writes for them without the table.
static_assert(kResultCTypes[kCharEntry].kind == CTypeKind::Text);
static_assert(kResultCTypes[kLongEntry].kind == CTypeKind::Integer &&
              kResultCTypes[kLongEntry].size == sizeof(int32_t) &&
              kResultCTypes[kLongEntry].lowest == INT32_MIN &&
              kResultCTypes[kLongEntry].highest == INT32_MAX);
static_assert(kResultCTypes[kDoubleEntry].kind == CTypeKind::Double &&
              kResultCTypes[kDoubleEntry].size == sizeof(double));

// Returns null for a code the table does not hold; both callers treat null as "no conversion".
const ResultCType *resultCType(SQLSMALLINT fCType) {
  switch (fCType) {
    case SQL_C_CHAR: return &kResultCTypes[kCharEntry];
    case SQL_C_LONG: return &kResultCTypes[kLongEntry];
    case SQL_C_FLOAT: return &kResultCTypes[kFloatEntry];
    case SQL_C_DOUBLE: return &kResultCTypes[kDoubleEntry];
    default: return findResultCType(fCType);
  }
}

// An SQL NULL: the length cell says so and the target gets an empty value.
void writeNull(SQLUSMALLINT icol, SQLSMALLINT fCType, SQLPOINTER rgbValue, SQLLEN cbValueMax,
               SQLLEN *pcbValue) {
  TracePrintf(kTraceDetail, "[SQLGetData] NULL statement in column %d", icol);
  if (pcbValue != nullptr) *pcbValue = SQL_NULL_DATA;
  if (rgbValue == nullptr) return;
  const ResultCType *type = resultCType(fCType);
  // Text, binary and unknown C types carry no fixed size, so they get an empty string when the
  // buffer has at least one byte, and nothing at all when cbValueMax is 0 or less.
  if (type == nullptr || type->size == 0) {  // text, bytes, or no conversion
    if (cbValueMax > 0) static_cast<char *>(rgbValue)[0] = '\0';
    if (type != nullptr && type->kind == CTypeKind::Text)
      TracePrintf(kTraceDetail, "           (SQL_C_(DB)CHAR)");
    return;
  }
  // A numeric C type gets all of its bytes zeroed, so a bound integer or double reads as 0 for a
  // NULL.
  std::memset(rgbValue, 0, static_cast<size_t>(type->size));
  if (fCType == SQL_C_LONG || fCType == SQL_C_SLONG)
    TracePrintf(kTraceDetail, "           (SQL_C_INTEGER)");
  else if (fCType == SQL_C_FLOAT)
    TracePrintf(kTraceDetail, "           (SQL_C_REAL)");
  else if (fCType == SQL_C_DOUBLE)
    TracePrintf(kTraceDetail, "           (SQL_C_DOUBLE)");
}

template <typename Number>
void writeNumber(Number value, SQLPOINTER target) {
  if (target != nullptr) std::memcpy(target, &value, sizeof value);  // may be unaligned
}

void writeInteger(int64_t value, const ResultCType &type, SQLPOINTER target) {
  // Signedness comes from the entry's lower bound: any entry whose lowest value is below zero is
  // written as a signed number of its size.
  bool isSigned = type.lowest < 0;
  switch (type.size) {
    case 1:
      isSigned ? writeNumber(static_cast<int8_t>(value), target)
               : writeNumber(static_cast<uint8_t>(value), target);
      break;
    case 2:
      isSigned ? writeNumber(static_cast<int16_t>(value), target)
               : writeNumber(static_cast<uint16_t>(value), target);
      break;
    // Size 4, and any size other than 1 or 2, is written as 32 bits; textToInteger has already
    // kept the value within the entry's bounds, so the narrowing cast keeps its value.
    default:
      isSigned ? writeNumber(static_cast<int32_t>(value), target)
               : writeNumber(static_cast<uint32_t>(value), target);
      break;
  }
}

// The text's bytes as they are, cut at cbValueMax, with no terminator.
SQLLEN textToBytes(const char *text, SQLPOINTER target, SQLLEN cbValueMax) {
  if (target == nullptr || cbValueMax <= 0) return 0;
  // strnlen stops at cbValueMax, so the copy never runs past the buffer: "abcdef" with cbValueMax
  // 4 copies 4 bytes and reports 4.
  size_t copied = strnlen(text, static_cast<size_t>(cbValueMax));
  std::memcpy(target, text, copied);
  return static_cast<SQLLEN>(copied);
}

TextNumber convertText(const char *text, SQLSMALLINT fCType, SQLPOINTER rgbValue, SQLLEN cbValueMax,
                       SQLLEN *pcbValue) {
  const ResultCType *type = resultCType(fCType);
  // An unknown C type keeps this length and the Converted outcome, so the caller's length cell is
  // set to SQL_NULL_DATA and nothing is written to the buffer.
  SQLLEN length = SQL_NULL_DATA;  // no conversion: no data
  TextNumber outcome = TextNumber::Converted;
  if (type != nullptr) {
    // Numeric kinds report the entry's fixed size; the text and binary cases below replace it with
    // the number of bytes copied.
    length = type->size;
    switch (type->kind) {
      case CTypeKind::Text:
        length =
            rgbValue != nullptr ? textToChar(text, static_cast<char *>(rgbValue), cbValueMax) : 0;
        break;
      case CTypeKind::Binary: length = textToBytes(text, rgbValue, cbValueMax); break;
      case CTypeKind::Integer: {
        int64_t value = 0;
        outcome = textToInteger(text, type->lowest, type->highest, &value);
        if (outcome == TextNumber::Converted) writeInteger(value, *type, rgbValue);
        break;
      }
      case CTypeKind::Float: {
        float value = 0;
        outcome = textToFloat(text, &value);
        if (outcome == TextNumber::Converted) writeNumber(value, rgbValue);
        break;
      }
      case CTypeKind::Double: {
        double value = 0;
        outcome = textToDouble(text, &value);
        if (outcome == TextNumber::Converted) writeNumber(value, rgbValue);
        break;
      }
    }
  }
  // On NotANumber or an out-of-range outcome the length cell keeps whatever the caller had in it.
  if (outcome == TextNumber::Converted && pcbValue != nullptr) *pcbValue = length;
  return outcome;
}

}  // namespace

TextNumber storeOtherValue(const char *text, SQLUSMALLINT icol, SQLSMALLINT fCType,
                           SQLPOINTER rgbValue, SQLLEN cbValueMax, SQLLEN *pcbValue) {
  // A null text is an SQL NULL, which always answers Converted.
  if (text != nullptr) return convertText(text, fCType, rgbValue, cbValueMax, pcbValue);
  writeNull(icol, fCType, rgbValue, cbValueMax, pcbValue);
  return TextNumber::Converted;
}

}  // namespace kelpo::driver
