/*
 * Renders a table's columns as left-aligned text. Widths are measured first over the headers and
 * every field, and then the header and each row are written with the same padding.
 */
#include "field_table.h"

#include <algorithm>

#include "msql_wire.h"

namespace kelpo::msqladm {

namespace {

namespace wire = msql::wire;

std::string typeName(int type, int protocolLevel) {
  if (type == wire::kIntType) return "int";
  if (type == wire::kCharType) return "char";
  // The code for REAL depends on the protocol level, so it is asked of the wire layer for that
  // level. Any code not matched prints as "type N".
  if (type == wire::realType(protocolLevel)) return "real";
  return "type " + std::to_string(type);
}

void appendPadded(std::string &out, const std::string &text, size_t width) {
  out += text;
  // Pads to the width and adds two separating spaces. std::min keeps the count from wrapping if
  // the text were wider than the width.
  out.append(width - std::min(width, text.size()) + 2, ' ');
}

}  // namespace

std::string formatFieldTable(const std::vector<FieldInfo> &fields, int protocolLevel) {
  const std::string nameHeader = "Column", typeHeader = "Type", lengthHeader = "Length";
  size_t nameWidth = nameHeader.size(), typeWidth = typeHeader.size();
  size_t lengthWidth = lengthHeader.size();
  for (const FieldInfo &field : fields) {
    nameWidth = std::max(nameWidth, field.name.size());
    typeWidth = std::max(typeWidth, typeName(field.type, protocolLevel).size());
    lengthWidth = std::max(lengthWidth, std::to_string(field.length).size());
  }
  std::string out;
  appendPadded(out, nameHeader, nameWidth);
  appendPadded(out, typeHeader, typeWidth);
  appendPadded(out, lengthHeader, lengthWidth);
  out += "Not null\n";
  for (const FieldInfo &field : fields) {
    appendPadded(out, field.name, nameWidth);
    appendPadded(out, typeName(field.type, protocolLevel), typeWidth);
    appendPadded(out, std::to_string(field.length), lengthWidth);
    out += field.notNull ? "yes\n" : "no\n";
  }
  return out;
}

}  // namespace kelpo::msqladm
