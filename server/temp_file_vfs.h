// The file system one connection's SQLite sees. Its database, journal and
// WAL files are the default VFS's own, handed out untouched, so reading and
// writing the data costs nothing more. Its temporary files (sorts,
// intermediate results, statement journals) are made in the data directory
// instead of the system's temporary directory, and the size each grows to is
// charged to the connection's temporary space: a write past it fails with
// SQLITE_FULL, which ends the statement and nothing else.
#pragma once

#include <memory>
#include <string>

#include "status.h"
#include "temp_space.h"

namespace msqlsrv {

class TempFileVfs {
 public:
  // Registers a VFS of its own name, its temporary files in `directory`.
  static kelpo::StatusOr<std::unique_ptr<TempFileVfs>> make(const std::string &directory,
                                                            TempSpace &pool);
  // Unregisters it: every connection opened on it must be closed by then.
  ~TempFileVfs();
  TempFileVfs(const TempFileVfs &) = delete;
  TempFileVfs &operator=(const TempFileVfs &) = delete;

  // The name to open connections with.
  const char *name() const;
  TempSpaceAccount &account();

  struct Shim;  // the SQLite side

 private:
  explicit TempFileVfs(std::unique_ptr<Shim> shim);
  std::unique_ptr<Shim> shim_;
};

}  // namespace msqlsrv
