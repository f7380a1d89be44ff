/*
 * Carries out one parsed command. runCommand asks for drop confirmation first, sets the login,
 * connects, and hands a Session to run, which switches on the command and calls the client
 * library. Results go to standard output. Failures go to standard error through failed(), which
 * reads the library's error text and turns it into an exit status. The Session closes the socket
 * when runCommand returns, whichever case run took.
 */
#include "run_command.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "confirmation.h"
#include "connect_failure.h"
#include "exit_codes.h"
#include "field_table.h"
#include "msql.h"

namespace kelpo::msqladm {

namespace {

constexpr char kDefaultHost[] = "localhost";

std::string errorText() {
  char text[MSQL_ERROR_TEXT_SIZE] = {};
  msqlCopyError(text);
  return text;
}

// The status for a failed request: a lost connection is not a refusal.
int failed(const char *what, const std::string &subject) {
  std::string text = errorText();
  std::fprintf(stderr, "msqladm: %s%s: %s\n", what, subject.c_str(), text.c_str());
  // Only the exact server-gone text gives kExitNoServer. Every other error gives kExitRefused.
  // what and subject are joined with no separator, so a what that has a subject ends in its own
  // space.
  return text == MSQL_SERVER_GONE_TEXT ? kExitNoServer : kExitRefused;
}

// Lets a Result release the library's result handle on every return path.
struct ResultRelease {
  void operator()(ResultHandle *result) const { msqlReleaseResult(result); }
};
using Result = std::unique_ptr<ResultHandle, ResultRelease>;

// Owns the socket. Copying is deleted so that msqlCloseServer runs once for it.
class Session {
 public:
  explicit Session(int sock) : sock_(sock) {}
  ~Session() { msqlCloseServer(sock_); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  int sock() const { return sock_; }

 private:
  int sock_;
};

bool confirmDrop(const std::string &database, std::FILE *answers) {
  std::fprintf(stderr, "Drop database \"%s\" and every table in it? [y/N] ", database.c_str());
  std::fflush(stderr);
  // An answer longer than the buffer is read only in part and judged on that part.
  char line[256];
  if (std::fgets(line, sizeof line, answers) == nullptr) {
    std::fputc('\n', stderr);  // no answer: the prompt's line still ends
    return false;
  }
  return isConfirmation(line);
}

int printNames(Result result, const char *what, const std::string &subject) {
  // A null result means the list request failed. Each row's first field is printed, and a null
  // field prints as an empty line.
  if (!result) return failed(what, subject);
  while (char **row = msqlNextRow(result.get())) std::printf("%s\n", row[0] ? row[0] : "");
  return kExitDone;
}

int listFields(const Session &session, const std::string &table) {
  Result result(msqlListFields(session.sock(), table.c_str()));
  if (!result) return failed("cannot describe table ", table);
  std::vector<FieldInfo> fields;
  while (FieldListEntry *field = msqlNextField(result.get())) {
    // A field with no name becomes "", and of the flags only the NOT NULL bit is kept.
    fields.push_back({field->name ? field->name : "", field->type, field->length,
                      (field->flags & FIELD_NOT_NULL) != 0});
  }
  // The protocol level is passed so that formatFieldTable recognises REAL's code.
  std::fputs(formatFieldTable(fields, msqlProtocolLevel()).c_str(), stdout);
  return kExitDone;
}

int run(const Invocation &invocation, const Session &session) {
  // names[0] and names[1] are indexed without checks. This relies on parseCommandLine having
  // enforced each command's operand count.
  const std::vector<std::string> &names = invocation.operands;
  int sock = session.sock();
  switch (invocation.command) {
    case Command::kCreate:
      if (msqlCreateDB(sock, names[0].c_str()) != 0) return failed("cannot create ", names[0]);
      std::printf("Database \"%s\" created\n", names[0].c_str());
      return kExitDone;
    case Command::kDrop:
      if (msqlDropDB(sock, names[0].c_str()) != 0) return failed("cannot drop ", names[0]);
      std::printf("Database \"%s\" dropped\n", names[0].c_str());
      return kExitDone;
    case Command::kList:
      if (names.empty()) return printNames(Result(msqlListDBs(sock)), "cannot list databases", "");
      // list and fields select the database first, so an unknown database fails here and the
      // message names it.
      if (msqlUseDB(sock, names[0].c_str()) != 0) return failed("cannot open ", names[0]);
      return printNames(Result(msqlListTables(sock)), "cannot list the tables of ", names[0]);
    case Command::kFields:
      if (msqlUseDB(sock, names[0].c_str()) != 0) return failed("cannot open ", names[0]);
      return listFields(session, names[1]);
    case Command::kStats:
      std::fflush(stdout);  // the library writes the lines itself
      if (msqlGetServerStats(sock) != 0) return failed("cannot read the statistics", "");
      return kExitDone;
    case Command::kShutdown:
      if (msqlShutdown(sock) != 0) return failed("cannot shut the server down", "");
      std::printf("Server shutting down\n");
      return kExitDone;
    case Command::kReload:
      if (msqlReloadAcl(sock) != 0) return failed("cannot reload the access control", "");
      std::printf("Access control reloaded\n");
      return kExitDone;
    case Command::kVersion:
      std::printf("Server version: %s\nProtocol level: %d\nConnection: %s\n",
                  msqlServerVersionText(), msqlProtocolLevel(), msqlHostText());
      return kExitDone;
  }
  // Reached only if command holds a value outside the enum's cases.
  return kExitUsage;
}

}  // namespace

int runCommand(const Invocation &invocation, std::FILE *answers) {
  // Asked before connecting, so that no connection waits on a person.
  if (invocation.command == Command::kDrop && !invocation.force &&
      !confirmDrop(invocation.operands[0], answers)) {
    std::fprintf(stderr, "msqladm: database \"%s\" was not dropped\n",
                 invocation.operands[0].c_str());
    return kExitNotDropped;
  }
  // The library logs in as $USER when given no user name (a name it is
  // given goes to the server in another form).
  if (!invocation.user.empty()) ::setenv("USER", invocation.user.c_str(), 1);

  // An empty host becomes "localhost", both for connecting and for the failure line.
  const char *host = invocation.host.empty() ? kDefaultHost : invocation.host.c_str();
  // msqlOpenServer takes "host:port" itself; without a port it uses msql.conf's.
  std::string address = invocation.port ? host + (":" + std::to_string(*invocation.port)) : host;
  int sock = msqlOpenServer(address.c_str(), nullptr);
  if (sock < 0) {
    // Without a port on the command line, the failure line names the port msql.conf gives.
    int port = invocation.port ? *invocation.port : msqlConfigInt("tcp_port");
    std::fprintf(stderr, "msqladm: %s\n", connectFailureText(host, port, errorText()).c_str());
    return kExitNoServer;
  }
  // Built only after a valid socket, so the destructor never closes a negative one.
  Session session(sock);
  return run(invocation, session);
}

}  // namespace kelpo::msqladm
