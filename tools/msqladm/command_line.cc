/*
 * Turns msqladm's arguments into an Invocation. Options set the host, port, user and force flag.
 * The first remaining word picks a command from kCommands, and the other words must fit that
 * command's operand range. Options and words may be mixed until "--", after which every argument
 * is a word. Each failure returns a Status with a one-line message; usage gives the full help text
 * with the default port and exit codes.
 */
#include "command_line.h"

#include <cstring>
#include <string_view>

#include "exit_codes.h"
#include "msql_wire.h"

namespace kelpo::msqladm {

namespace {

constexpr long kHighestPort = 65535;

// The allowed operand count runs from fewestOperands to mostOperands, both included; list takes
// zero or one database.
struct CommandShape {
  std::string_view name;
  Command command;
  size_t fewestOperands;
  size_t mostOperands;
};

constexpr CommandShape kCommands[] = {
    {"create", Command::kCreate, 1, 1}, {"drop", Command::kDrop, 1, 1},
    {"list", Command::kList, 0, 1},     {"fields", Command::kFields, 2, 2},
    {"stats", Command::kStats, 0, 0},   {"shutdown", Command::kShutdown, 0, 0},
    {"reload", Command::kReload, 0, 0}, {"version", Command::kVersion, 0, 0},
};

// Takes 1 to 5 decimal digits, so the long cannot overflow, and a value from 1 to 65535. "0",
// "65536", signs and blanks all fail.
std::optional<int> parsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  long port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > kHighestPort) return std::nullopt;
  return static_cast<int>(port);
}

// "host", "host:port" or ":port".
Status parseServer(std::string_view text, Invocation &invocation) {
  // The last colon splits, so "a:b:80" gives host "a:b". ":port" stores an empty host as given.
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    invocation.host = std::string(text);
    return Status::success();
  }
  std::optional<int> port = parsePort(text.substr(colon + 1));
  // "host:" fails here too, because an empty port has no digits.
  if (!port) {
    return Status::failure("bad port in -h " + std::string(text) + " (1 to " +
                           std::to_string(kHighestPort) + ")");
  }
  invocation.host = std::string(text.substr(0, colon));
  invocation.port = port;
  return Status::success();
}

std::string operandText(const CommandShape &shape) {
  switch (shape.command) {
    case Command::kCreate:
    case Command::kDrop: return " DB";
    case Command::kList: return " [DB]";
    case Command::kFields: return " DB TABLE";
    default: return "";
  }
}

}  // namespace

std::string usage() {
  return "usage: msqladm [-h host[:port]] [-u user] [-f] COMMAND\n"
         "Administers an mSQL server through the 2.x client library.\n"
         "\n"
         "Commands:\n"
         "  create DB         create the database DB\n"
         "  drop DB           drop the database DB and all its tables (asks first)\n"
         "  list              list the databases\n"
         "  list DB           list the tables of DB\n"
         "  fields DB TABLE   describe the columns of TABLE in DB\n"
         "  stats             print the server's statistics\n"
         "  shutdown          stop the server\n"
         "  reload            reload the server's access control\n"
         "  version           show the server's version and protocol level\n"
         "\n"
         "Options:\n"
         "  -h host[:port]    the server (default: localhost, port from msql.conf, else " +
         std::to_string(msql::wire::kDefaultPortLevel2) +
         ")\n"
         "  -u user           log in as user (default: $USER)\n"
         "  -f                drop without asking\n"
         "  --help, --version this text; msqladm's own version\n"
         "\n"
         "create, drop, shutdown and reload need a login the server accepts as an\n"
         "administrator (msqlsrv: --admin). drop asks on standard input; any answer\n"
         "but y or yes, or no answer at all, keeps the database.\n"
         "\n"
         "Exit status:\n"
         "  " +
         std::to_string(kExitDone) +
         "   done\n"
         "  " +
         std::to_string(kExitRefused) +
         "   the server refused the request (its message is shown)\n"
         "  " +
         std::to_string(kExitNoServer) +
         "   no connection to the server, or it was lost\n"
         "  " +
         std::to_string(kExitNotDropped) +
         "   drop was not confirmed; nothing was dropped\n"
         "  " +
         std::to_string(kExitUsage) + "  a command line msqladm does not take\n";
}

StatusOr<Invocation> parseCommandLine(int argc, const char *const argv[]) {
  Invocation invocation;
  std::vector<std::string_view> words;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    // Words not starting with '-' are operands, and so are single characters, "-" itself included.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-f") {
      invocation.force = true;
    } else if (arg == "-h" || arg == "-u") {
      // The value is always the next argument. A joined form such as "-hhost" falls through to
      // unknown option.
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        return Status::failure("option " + std::string(arg) + " needs a value");
      }
      // Advancing i here keeps the value from being read as a word.
      std::string_view value = argv[++i];
      if (arg == "-u") {
        if (value.empty()) return Status::failure("empty user name after -u");
        invocation.user = std::string(value);
      } else if (Status server = parseServer(value, invocation); !server.ok()) {
        return server;
      }
    } else {
      return Status::failure("unknown option " + std::string(arg));
    }
  }
  if (words.empty()) return Status::failure("no command given");

  const CommandShape *shape = nullptr;
  // The match is exact and case-sensitive, and the command names are all different.
  for (const CommandShape &candidate : kCommands) {
    if (candidate.name == words.front()) shape = &candidate;
  }
  if (shape == nullptr) return Status::failure("unknown command " + std::string(words.front()));
  // words is not empty here, so the subtraction cannot wrap.
  size_t operands = words.size() - 1;
  if (operands < shape->fewestOperands || operands > shape->mostOperands) {
    // The message shows the operands the command takes, for example "usage: msqladm fields DB
    // TABLE".
    return Status::failure("usage: msqladm " + std::string(shape->name) + operandText(*shape));
  }
  for (size_t i = 1; i < words.size(); ++i) {
    // An empty string given as an operand fails here, even when the count fits.
    if (words[i].empty()) return Status::failure("empty name given to " + std::string(shape->name));
    invocation.operands.emplace_back(words[i]);
  }
  invocation.command = shape->command;
  return invocation;
}

}  // namespace kelpo::msqladm
