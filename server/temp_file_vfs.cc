/*
 * Registers a VFS of its own that hands every non-temporary open to SQLite's default VFS untouched
 * and wraps each temporary file. A wrapped file is a TempFile header followed, at an aligned
 * offset, by the default VFS's own record, and each method forwards to that record. Writes past
 * the largest size yet written first take the growth from the connection's account, and truncation
 * and close give it back.
 */
#include "temp_file_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>

namespace msqlsrv {

// Everything the registered record refers to: pAppData points back here and zName points into
// `name`, so a Shim must stay alive for as long as SQLite can reach it through the registration.
struct TempFileVfs::Shim {
  Shim(const std::string &dir, TempSpace &pool, sqlite3_vfs *defaultVfs)
      : directory(dir), account(pool), base(defaultVfs) {}
  std::string directory;
  TempSpaceAccount account;
  sqlite3_vfs *base;
  std::string name;
  sqlite3_vfs vfs{};
};

namespace {

using Shim = TempFileVfs::Shim;

// What SQLite opens as a temporary file: never the data, always deleted
// when closed.
constexpr int kTemporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

// Allocated by openFile for each temporary file it wraps and deleted by closeFile; `charged` is
// what closing gives back to the account.
struct TempFileState {
  TempSpaceAccount *account = nullptr;
  sqlite3_int64 charged = 0;  // the largest size written so far
  // The default VFS keeps a pointer to the name while the file is open.
  std::string path;
};

// The header SQLite sees, followed by the default VFS's own file record.
struct TempFile {
  sqlite3_file header;
  TempFileState *state;
};
// The default VFS's record starts on a 16-byte boundary after the header: a 24-byte TempFile would
// put it at (24 + 15) & ~15 = 32. make adds this offset to the default szOsFile.
constexpr int kRealFileOffset = (sizeof(TempFile) + 15) & ~15;

sqlite3_file *realFile(sqlite3_file *file) {
  return reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kRealFileOffset);
}
TempFileState &stateOf(sqlite3_file *file) { return *reinterpret_cast<TempFile *>(file)->state; }
sqlite3_vfs *baseOf(sqlite3_vfs *vfs) { return static_cast<Shim *>(vfs->pAppData)->base; }

// The default file is closed first; every charged byte is returned whether or not that close
// succeeded, and the state is freed with it.
int closeFile(sqlite3_file *file) {
  TempFileState *state = &stateOf(file);
  sqlite3_file *real = realFile(file);
  int rc = real->pMethods->xClose(real);
  state->account->give(state->charged);
  delete state;
  return rc;
}

// Only growth past the largest end written so far is charged: with 4096 charged, writing 1024
// bytes at 3584 ends at 4608 and takes 512, while rewriting below 4096 takes nothing. On refusal
// nothing is written and `charged` stays.
int writeFile(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset) {
  TempFileState &state = stateOf(file);
  sqlite3_int64 end = offset + amount;
  if (end > state.charged) {
    if (!state.account->take(end - state.charged)) return SQLITE_FULL;
    state.charged = end;
  }
  sqlite3_file *real = realFile(file);
  return real->pMethods->xWrite(real, data, amount, offset);
}

// Bytes are given back only after the default VFS truncated, and only when the file shrinks below
// what was charged; a truncate that grows the file charges nothing.
int truncateFile(sqlite3_file *file, sqlite3_int64 size) {
  sqlite3_file *real = realFile(file);
  int rc = real->pMethods->xTruncate(real, size);
  TempFileState &state = stateOf(file);
  if (rc == SQLITE_OK && size < state.charged) {
    state.account->give(state.charged - size);
    state.charged = size;
  }
  return rc;
}

// Version 1: no memory map and no shared memory for temporary files, so
// every byte that reaches the disk comes through writeFile.
const sqlite3_io_methods kTempFileMethods = {
    1,
    closeFile,
    [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xRead(real, data, amount, offset);
    },
    writeFile,
    truncateFile,
    [](sqlite3_file *f, int flags) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xSync(real, flags);
    },
    [](sqlite3_file *f, sqlite3_int64 *size) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xFileSize(real, size);
    },
    [](sqlite3_file *f, int level) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xLock(real, level);
    },
    [](sqlite3_file *f, int level) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xUnlock(real, level);
    },
    [](sqlite3_file *f, int *reserved) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xCheckReservedLock(real, reserved);
    },
    [](sqlite3_file *f, int op, void *arg) {
      // A map of the file would let writes bypass the count.
      if (op == SQLITE_FCNTL_MMAP_SIZE) return SQLITE_NOTFOUND;
      sqlite3_file *real = realFile(f);
      return real->pMethods->xFileControl(real, op, arg);
    },
    [](sqlite3_file *f) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xSectorSize(real);
    },
    [](sqlite3_file *f) {
      sqlite3_file *real = realFile(f);
      return real->pMethods->xDeviceCharacteristics(real);
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// A name no other file of this server has: the directory is the server's
// alone, and the file is unlinked as soon as it is open.
std::string temporaryPath(const std::string &directory) {
  // Shared by every VFS this process makes, so two names drawn with the same random part still
  // differ in their count.
  static std::atomic<unsigned long long> made{0};
  unsigned long long random = 0;
  sqlite3_randomness(sizeof random, &random);
  char name[64];
  std::snprintf(name, sizeof name, "/.temp-%llx-%016llx", made.fetch_add(1), random);
  return directory + name;
}

int openFile(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags) {
  Shim &shim = *static_cast<Shim *>(vfs->pAppData);
  sqlite3_vfs *base = shim.base;
  // A named file of none of the temporary kinds is the default VFS's own: its record is filled in
  // place, with the default methods, and never charged. A null name always takes the temporary
  // path below.
  if (name && !(flags & kTemporaryKinds)) return base->xOpen(base, name, file, flags, outFlags);

  auto *state = new TempFileState;
  state->account = &shim.account;
  if (name) {
    state->path = name;
  } else {
    state->path = temporaryPath(shim.directory);
    // A nameless file gets a fresh path in the directory, and the default VFS is asked to create
    // it exclusively and delete it on close.
    flags |= SQLITE_OPEN_DELETEONCLOSE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_CREATE;
  }
  // File names SQLite hands a VFS end in two zero bytes.
  state->path.push_back('\0');
  sqlite3_file *real = realFile(file);
  int rc = base->xOpen(base, state->path.c_str(), real, flags, outFlags);
  // On failure no state is kept and pMethods is null, so SQLite does not call xClose on this file
  // and no bytes were charged.
  if (rc != SQLITE_OK) {
    delete state;
    file->pMethods = nullptr;
    return rc;
  }
  reinterpret_cast<TempFile *>(file)->state = state;
  file->pMethods = &kTempFileMethods;
  return SQLITE_OK;
}

}  // namespace

// Each call registers another VFS on top of the current default, under a name from a process-wide
// counter, without making it the default. If registration fails, the Shim is freed on return.
kelpo::StatusOr<std::unique_ptr<TempFileVfs>> TempFileVfs::make(const std::string &directory,
                                                                TempSpace &pool) {
  sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
  if (!base) return kelpo::Status::failure("SQLite has no file system");
  auto shim = std::make_unique<Shim>(directory, pool, base);
  static std::atomic<unsigned long long> made{0};
  shim->name = "msqlsrv-temp-" + std::to_string(made.fetch_add(1));
  sqlite3_vfs &v = shim->vfs;
  v.iVersion = 2;
  v.szOsFile = kRealFileOffset + base->szOsFile;
  v.mxPathname = base->mxPathname;
  v.zName = shim->name.c_str();
  v.pAppData = shim.get();
  v.xOpen = openFile;
  v.xDelete = [](sqlite3_vfs *vfs, const char *name, int syncDir) {
    return baseOf(vfs)->xDelete(baseOf(vfs), name, syncDir);
  };
  v.xAccess = [](sqlite3_vfs *vfs, const char *name, int flags, int *out) {
    return baseOf(vfs)->xAccess(baseOf(vfs), name, flags, out);
  };
  v.xFullPathname = [](sqlite3_vfs *vfs, const char *name, int size, char *out) {
    return baseOf(vfs)->xFullPathname(baseOf(vfs), name, size, out);
  };
  v.xDlOpen = [](sqlite3_vfs *vfs, const char *name) {
    return baseOf(vfs)->xDlOpen(baseOf(vfs), name);
  };
  v.xDlError = [](sqlite3_vfs *vfs, int size, char *out) {
    baseOf(vfs)->xDlError(baseOf(vfs), size, out);
  };
  v.xDlSym = [](sqlite3_vfs *vfs, void *handle, const char *symbol) {
    return baseOf(vfs)->xDlSym(baseOf(vfs), handle, symbol);
  };
  v.xDlClose = [](sqlite3_vfs *vfs, void *handle) { baseOf(vfs)->xDlClose(baseOf(vfs), handle); };
  v.xRandomness = [](sqlite3_vfs *vfs, int size, char *out) {
    return baseOf(vfs)->xRandomness(baseOf(vfs), size, out);
  };
  v.xSleep = [](sqlite3_vfs *vfs, int micros) { return baseOf(vfs)->xSleep(baseOf(vfs), micros); };
  v.xCurrentTime = [](sqlite3_vfs *vfs, double *now) {
    return baseOf(vfs)->xCurrentTime(baseOf(vfs), now);
  };
  v.xGetLastError = [](sqlite3_vfs *vfs, int size, char *out) {
    return baseOf(vfs)->xGetLastError(baseOf(vfs), size, out);
  };
  v.xCurrentTimeInt64 = [](sqlite3_vfs *vfs, sqlite3_int64 *now) {
    return baseOf(vfs)->xCurrentTimeInt64(baseOf(vfs), now);
  };
  if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) {
    return kelpo::Status::failure("cannot register a file system with SQLite");
  }
  return std::unique_ptr<TempFileVfs>(new TempFileVfs(std::move(shim)));
}

TempFileVfs::TempFileVfs(std::unique_ptr<Shim> shim) : shim_(std::move(shim)) {}

// Runs before shim_ is destroyed, so SQLite no longer lists the record when its memory goes.
TempFileVfs::~TempFileVfs() { sqlite3_vfs_unregister(&shim_->vfs); }

const char *TempFileVfs::name() const { return shim_->name.c_str(); }

TempSpaceAccount &TempFileVfs::account() { return shim_->account; }

}  // namespace msqlsrv
