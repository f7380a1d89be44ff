// odbc_bench: measures one ODBC workload and prints one line of key=value
// results on standard output.
//
//   odbc_bench --connect STR --exec SQL [--exec SQL ...]
//   odbc_bench --connect STR --bulk  [--query SQL | --limit N] [--runs N]
//              [--start-at EPOCH]
//   odbc_bench --connect STR --small [--query SQL] [--times N] [--warmup N]
//              [--pair HOST:PORT] [--vary ROWS]
//   odbc_bench --roundtrip HOST:PORT [--times N] [--warmup N]
//
// --bulk runs the query --runs times (median and best reported); with
// --limit, each run fetches the first N rows of the table with a query text
// of its own (a filter every row passes, with another constant each run); --small runs it
// --times times and reports the median and 99th percentile latency. With
// --pair, each query is followed by one bare round trip to the replay server
// there, so both figures see the same load on the machine. With --vary, the
// small query asks for a different id of 1..ROWS each time (and checks it gets
// that id back): no reply, translation or statement cache keyed by the query
// text can make a repetition cheaper than a first run. With --start-at, the
// bulk runs begin at that time (seconds since the epoch) once connected, so
// that several clients started together query at the same moment; the times
// it began and ended are printed for the caller to take the span of them all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench_rows.h"
#include "latency_stats.h"
#include "odbc_client.h"
#include "process_usage.h"
#include "roundtrip.h"

// The one function whose instructions are counted under
// valgrind --tool=callgrind --toggle-collect=kelpo_bench_measured_query.
extern "C" __attribute__((noinline)) bool kelpo_bench_measured_query(
    kelpo::bench::OdbcStatement *statement, const char *sql, kelpo::bench::FetchTotals *totals) {
  return statement->queryAndFetch(sql, *totals);
}

namespace kelpo::bench {
namespace {

struct Options {
  std::string mode;  // exec, bulk, small, roundtrip
  std::string connect;
  std::string query;
  std::vector<std::string> statements;
  std::string roundtripHost;
  int roundtripPort = 0;
  int runs = 3;
  int times = 10000;
  int warmup = 200;
  int varyRows = 0;    // 0: the small query's text stays the same
  int limit = 0;       // 0: the bulk query reads the whole table
  double startAt = 0;  // 0: begin at once
};

int usage() {
  std::fprintf(stderr,
               "usage: odbc_bench --connect STR --exec SQL [--exec SQL ...]\n"
               "       odbc_bench --connect STR --bulk  [--query SQL | --limit N] [--runs N]\n"
               "                  [--start-at EPOCH]\n"
               "       odbc_bench --connect STR --small [--query SQL] [--times N] [--warmup N]\n"
               "                  [--pair HOST:PORT] [--vary ROWS]\n"
               "       odbc_bench --roundtrip HOST:PORT [--times N] [--warmup N]\n");
  return 2;
}

// The largest count (and port) the command line takes.
constexpr long kLargestCount = 100000000;

bool parseCount(const char *text, int &out) {
  char *end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > kLargestCount) return false;
  out = static_cast<int>(value);
  return true;
}

bool setMode(Options &options, const char *mode) {
  if (!options.mode.empty() && options.mode != mode) return false;
  options.mode = mode;
  return true;
}

bool parseOptions(int argc, char **argv, Options &options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--bulk") {
      if (!setMode(options, "bulk")) return false;
    } else if (arg == "--small") {
      if (!setMode(options, "small")) return false;
    } else if (!hasValue) {
      return false;
    } else if (arg == "--connect") {
      options.connect = argv[++i];
    } else if (arg == "--query") {
      options.query = argv[++i];
    } else if (arg == "--exec") {
      if (!setMode(options, "exec")) return false;
      options.statements.push_back(argv[++i]);
    } else if (arg == "--roundtrip" || arg == "--pair") {
      if (arg == "--roundtrip" && !setMode(options, "roundtrip")) return false;
      std::string target = argv[++i];
      auto colon = target.rfind(':');
      if (colon == std::string::npos ||
          !parseCount(target.c_str() + colon + 1, options.roundtripPort))
        return false;
      options.roundtripHost = target.substr(0, colon);
    } else if (arg == "--runs") {
      if (!parseCount(argv[++i], options.runs) || options.runs == 0) return false;
    } else if (arg == "--times") {
      if (!parseCount(argv[++i], options.times) || options.times == 0) return false;
    } else if (arg == "--vary") {
      if (!parseCount(argv[++i], options.varyRows) || options.varyRows == 0) return false;
    } else if (arg == "--limit") {
      if (!parseCount(argv[++i], options.limit) || options.limit == 0) return false;
    } else if (arg == "--start-at") {
      char *end = nullptr;
      options.startAt = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(options.startAt > 0)) return false;
    } else if (arg == "--warmup") {
      if (!parseCount(argv[++i], options.warmup)) return false;
    } else {
      return false;
    }
  }
  if (options.mode.empty()) return false;
  if (options.mode != "roundtrip" && options.connect.empty()) return false;
  if (options.query.empty()) options.query = options.mode == "small" ? kSmallQuery : kBulkQuery;
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int runExec(OdbcStatement &statement, const Options &options) {
  for (const std::string &sql : options.statements) {
    if (!statement.execute(sql)) return 1;
  }
  std::printf("mode=exec statements=%zu\n", options.statements.size());
  return 0;
}

int runBulk(OdbcStatement &statement, const Options &options) {
  const long baseRss = peakResidentKilobytes();
  std::vector<double> walls, cpus;
  FetchTotals totals;
  if (options.startAt > 0) sleepUntilEpoch(options.startAt);
  const double startEpoch = epochSeconds();
  for (int run = 0; run < options.runs; ++run) {
    totals = FetchTotals{};
    const std::string query =
        options.limit ? limitedBulkQuery(run + 1, options.limit) : options.query;
    const double wall0 = wallSeconds(), cpu0 = cpuSeconds();
    if (!kelpo_bench_measured_query(&statement, query.c_str(), &totals)) return 1;
    walls.push_back(wallSeconds() - wall0);
    cpus.push_back(cpuSeconds() - cpu0);
    std::fprintf(stderr, "odbc_bench: run %d of %d: %lld rows in %.3f s\n", run + 1, options.runs,
                 totals.rows, walls.back());
  }
  // The best run is the one least disturbed by whatever else the machine
  // does; the median is printed beside it.
  const double endEpoch = epochSeconds();
  const double wall = median(walls);
  const double bestWall = *std::min_element(walls.begin(), walls.end());
  auto perSecond = [&](double seconds) {
    return seconds > 0 ? static_cast<double>(totals.rows) / seconds : 0.0;
  };
  std::printf(
      "mode=bulk rows=%lld id_sum=%lld runs=%d wall_s=%.6f rows_per_s=%.0f "
      "best_rows_per_s=%.0f cpu_s=%.6f best_cpu_s=%.6f base_rss_kb=%ld peak_rss_kb=%ld "
      "start_epoch_s=%.6f end_epoch_s=%.6f\n",
      totals.rows, totals.firstColumnSum, options.runs, wall, perSecond(wall), perSecond(bestWall),
      median(cpus), *std::min_element(cpus.begin(), cpus.end()), baseRss, peakResidentKilobytes(),
      startEpoch, endEpoch);
  return 0;
}

int runSmall(OdbcStatement &statement, const Options &options) {
  RoundTripClient pair;
  const bool paired = !options.roundtripHost.empty();
  if (paired && !pair.open(options.roundtripHost, options.roundtripPort)) return 1;
  std::vector<double> micros, pairMicros;
  micros.reserve(static_cast<std::size_t>(options.times));
  pairMicros.reserve(paired ? static_cast<std::size_t>(options.times) : 0);
  double cpu = 0;
  // Ids spread over the table in a fixed order; the step is a prime, so no id
  // comes again within `varyRows` queries unless the prime divides it.
  constexpr long long step = 7919;
  std::string query = options.query;
  for (int i = 0; i < options.warmup + options.times; ++i) {
    const bool measured = i >= options.warmup;
    const int id = options.varyRows ? static_cast<int>((i * step) % options.varyRows) + 1 : 0;
    if (options.varyRows) query = smallQuery(id);
    FetchTotals totals;
    const double cpu0 = cpuSeconds();
    const double start = wallSeconds();
    if (!statement.queryAndFetch(query.c_str(), totals)) return 1;
    const double elapsed = wallSeconds() - start;
    if (measured) {
      micros.push_back(elapsed * 1e6);
      cpu += cpuSeconds() - cpu0;
    }
    if (totals.rows != 1) {
      std::fprintf(stderr, "odbc_bench: the small query gave %lld rows, not 1\n", totals.rows);
      return 1;
    }
    if (options.varyRows && totals.firstColumnSum != id) {
      std::fprintf(stderr, "odbc_bench: the small query for id %d gave id %lld\n", id,
                   totals.firstColumnSum);
      return 1;
    }
    if (paired) {
      const double elapsed = pair.exchange();
      if (elapsed < 0) return 1;
      if (measured) pairMicros.push_back(elapsed);
    }
  }
  const LatencySummary summary = summarizeLatencies(micros);
  std::printf("mode=small times=%d p50_us=%.2f p99_us=%.2f cpu_us_per_query=%.2f peak_rss_kb=%ld",
              options.times, summary.medianMicros, summary.p99Micros, cpu * 1e6 / options.times,
              peakResidentKilobytes());
  if (paired) {
    const LatencySummary pairSummary = summarizeLatencies(pairMicros);
    std::printf(" rt_p50_us=%.2f rt_p99_us=%.2f", pairSummary.medianMicros, pairSummary.p99Micros);
  }
  std::printf("\n");
  return 0;
}

int runRoundTrip(const Options &options) {
  std::vector<double> micros;
  if (!measureRoundTrips(options.roundtripHost, options.roundtripPort, options.warmup,
                         options.times, micros))
    return 1;
  const LatencySummary summary = summarizeLatencies(micros);
  std::printf("mode=roundtrip times=%d p50_us=%.2f p99_us=%.2f\n", options.times,
              summary.medianMicros, summary.p99Micros);
  return 0;
}

int run(int argc, char **argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return usage();
  if (options.mode == "roundtrip") return runRoundTrip(options);

  OdbcConnection connection;
  if (!connection.open(options.connect)) return 1;
  OdbcStatement statement(connection);
  if (!statement.valid()) return 1;
  if (options.mode == "exec") return runExec(statement, options);
  if (options.mode == "bulk") return runBulk(statement, options);
  return runSmall(statement, options);
}

}  // namespace
}  // namespace kelpo::bench

int main(int argc, char **argv) {
  const int status = kelpo::bench::run(argc, argv);
  std::fflush(stdout);
  return status;
}
