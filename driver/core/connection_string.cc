/*
 * Splits an SQLDriverConnect connection string into login values, then merges them with an
 * optional odbc.ini section into what the connect uses. parseConnectionString cuts the text at
 * each ';' and matches the first three characters exactly against DSN, UID and PWD. It matches
 * SERVER, PORT, DATABASE and MAXRESULTMB as whole keywords in any case, and keeps any other
 * nonempty piece as unknown. A later piece of a kind replaces an earlier one. connectionValues
 * lays the section, then SERVER, PORT, DATABASE and MaxResultMB, over the parsed values in that
 * order.
 */
#include "connection_string.h"

#include <cctype>

namespace kelpo::driver {

namespace {

// The value of a piece: after the first "=" and the blanks behind it.
// False when the piece has no "=".
bool valueOf(std::string_view piece, std::string_view *value) {
  size_t equals = piece.find('=');
  if (equals == std::string_view::npos) return false;
  piece.remove_prefix(equals + 1);
  // Only spaces are skipped; a value of nothing but spaces becomes empty.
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
  // "db@host x" gives database "db" and host "host"; without "@", the host stays empty.
  values->database = cutTo(takeUntil(&value, "@ ", &stopped), kDatabaseLimit);
  if (stopped == '@') values->host = cutTo(takeUntil(&value, " ", &stopped), kHostLimit);
}

void readUid(std::string_view piece, ConnectValues *values) {
  values->user.clear();
  // The password is cleared too, so "PWD=a;UID=joe" loses "a" while "UID=joe;PWD=a" keeps it.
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

// The DSN value as a section name: all of it, without the blanks around it.
std::optional<std::string> sectionName(std::string_view piece) {
  std::string_view value;
  if (!valueOf(piece, &value)) return std::nullopt;
  // When the value is empty, find_last_not_of gives npos, and npos + 1 wraps to 0.
  value = value.substr(0, value.find_last_not_of(' ') + 1);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

bool sameKeyword(std::string_view keyword, std::string_view known) {
  if (keyword.size() != known.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(keyword[i])) != known[i]) return false;
  return true;
}

// A SERVER, PORT, DATABASE or MAXRESULTMB piece: the place its value goes, or null.
std::optional<std::string> *namedValue(std::string_view piece, ConnectionString *result) {
  size_t equals = piece.find('=');
  if (equals == std::string_view::npos) return nullptr;
  std::string_view keyword = piece.substr(0, equals);
  // Trailing blanks of the keyword are dropped but leading ones are not, so " PORT=1" is unknown.
  keyword = keyword.substr(0, keyword.find_last_not_of(' ') + 1);
  if (sameKeyword(keyword, "SERVER")) return &result->server;
  if (sameKeyword(keyword, "PORT")) return &result->port;
  if (sameKeyword(keyword, "DATABASE")) return &result->database;
  if (sameKeyword(keyword, "MAXRESULTMB")) return &result->maxResultMB;
  return nullptr;
}

void readNamedValue(std::string_view piece, std::optional<std::string> *target) {
  std::string_view value;
  // The result is ignored because namedValue already found the "=".
  valueOf(piece, &value);
  char stopped;
  std::string_view word = takeUntil(&value, " ", &stopped);
  // An empty value undoes an earlier one: "PORT=1;PORT=" leaves no port.
  if (word.empty()) {
    target->reset();
  } else {
    *target = std::string(word);
  }
}

}  // namespace

ConnectionString parseConnectionString(std::string_view text) {
  ConnectionString result;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view piece = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (piece.empty()) continue;

    // Exact and case-sensitive: "dsn=x" is unknown, while "DSNAME=x" is read as DSN with value
    // "x".
    std::string_view keyword = piece.substr(0, 3);
    if (keyword == "DSN") {
      readDsn(piece, &result.values);
      result.dataSource = sectionName(piece);
    } else if (keyword == "UID") {
      readUid(piece, &result.values);
    } else if (keyword == "PWD") {
      readPwd(piece, &result.values);
    } else if (std::optional<std::string> *target = namedValue(piece, &result)) {
      readNamedValue(piece, target);
    } else {
      result.unknownPieces.emplace_back(piece);
    }
  }
  return result;
}

ConnectValues connectionValues(const ConnectionString &parsed, const DataSourceKeys &section) {
  ConnectValues values = parsed.values;
  // A section replaces database, host and port even where its keys give empty values; the user
  // comes from it only when the string named none, and the password never does.
  if (section.any()) {
    ConnectValues fromSection = valuesOfKeys(section);
    values.database = fromSection.database;
    values.host = fromSection.host;
    values.port = fromSection.port;
    if (values.user.empty()) values.user = fromSection.user;
  }
  if (parsed.server) {
    values.host = cutTo(*parsed.server, kHostLimit);
    // A port written with the server wins over the data source's Port.
    if (parsed.server->find(':') != std::string::npos) values.port.clear();
  }
  if (parsed.port) values.port = cutTo(*parsed.port, kPortLimit);
  if (parsed.database) values.database = cutTo(*parsed.database, kDatabaseLimit);
  // The string's value wins over the section's; with neither, the result is empty.
  values.maxResultMB =
      cutTo(parsed.maxResultMB.value_or(section.maxResultMB.value_or("")), kSettingLimit);
  return values;
}

}  // namespace kelpo::driver
