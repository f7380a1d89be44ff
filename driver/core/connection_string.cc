#include "connection_string.h"

namespace kelpo::driver {

namespace {

// The value of a piece: after the first "=" and the blanks behind it.
// False when the piece has no "=".
bool valueOf(std::string_view piece, std::string_view *value) {
  size_t equals = piece.find('=');
  if (equals == std::string_view::npos) return false;
  piece.remove_prefix(equals + 1);
  size_t start = piece.find_first_not_of(' ');
  *value = start == std::string_view::npos ? std::string_view() : piece.substr(start);
  return true;
}

// Splits `value` at the first of `stops`; `*stopped` is the character found
// there, or NUL at the end of the value.
std::string_view takeUntil(std::string_view *value, std::string_view stops, char *stopped) {
  size_t end = value->find_first_of(stops);
  std::string_view head = value->substr(0, end);
  *stopped = end == std::string_view::npos ? '\0' : (*value)[end];
  value->remove_prefix(end == std::string_view::npos ? value->size() : end + 1);
  return head;
}

void readDsn(std::string_view piece, ConnectValues *values) {
  values->database.clear();
  values->host.clear();
  std::string_view value;
  if (!valueOf(piece, &value)) return;
  char stopped;
  values->database = cutTo(takeUntil(&value, "@ ", &stopped), kDatabaseLimit);
  if (stopped == '@') values->host = cutTo(takeUntil(&value, " ", &stopped), kHostLimit);
}

void readUid(std::string_view piece, ConnectValues *values) {
  values->user.clear();
  values->password.clear();
  std::string_view value;
  if (!valueOf(piece, &value)) return;
  char stopped;
  values->user = cutTo(takeUntil(&value, "/ ", &stopped), kUserLimit);
  if (stopped == '/') values->password = cutTo(takeUntil(&value, " ", &stopped), kPasswordLimit);
}

void readPwd(std::string_view piece, ConnectValues *values) {
  values->password.clear();
  std::string_view value;
  if (!valueOf(piece, &value)) return;
  char stopped;
  values->password = cutTo(takeUntil(&value, " ", &stopped), kPasswordLimit);
}

}  // namespace

ConnectionString parseConnectionString(std::string_view text) {
  ConnectionString result;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view piece = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (piece.empty()) continue;

    std::string_view keyword = piece.substr(0, 3);
    if (keyword == "DSN") {
      readDsn(piece, &result.values);
    } else if (keyword == "UID") {
      readUid(piece, &result.values);
    } else if (keyword == "PWD") {
      readPwd(piece, &result.values);
    } else {
      result.unknownPieces.emplace_back(piece);
    }
  }
  return result;
}

}  // namespace kelpo::driver
