#include "dos.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace kelpo::dos {
namespace {

// Loaded modules by number: module n lies in slot n - 1; a freed slot is
// null and taken again by the next load. Module 0 is the running program.
std::vector<void *> &moduleTable() {
  static std::vector<void *> table;
  return table;
}

void *moduleHandle(HMODULE module) {
  if (module == 0) {
    static void *program = ::dlopen(nullptr, RTLD_NOW | RTLD_LOCAL);
    return program;
  }
  std::vector<void *> &table = moduleTable();
  return module <= table.size() ? table[module - 1] : nullptr;
}

void copyFailName(char *failName, unsigned long failNameSize, std::string_view name) {
  if (failName == nullptr || failNameSize == 0) return;
  std::size_t length = name.size() < failNameSize - 1 ? name.size() : failNameSize - 1;
  std::memcpy(failName, name.data(), length);
  failName[length] = '\0';
}

bool fileExists(const char *path) {
  struct stat info;
  return ::stat(path, &info) == 0;
}

// The loader says "<name>: <reason>", where name is the module or a library
// it needs; the module's own name may hold ": " itself.
std::string_view failingName(std::string_view error, std::string_view moduleName) {
  if (error.size() > moduleName.size() && error.compare(0, moduleName.size(), moduleName) == 0 &&
      error[moduleName.size()] == ':') {
    return moduleName;
  }
  std::size_t colon = error.find(": ");
  return colon == std::string_view::npos ? moduleName : error.substr(0, colon);
}

struct LoadFailure {
  APIRET rc;
  std::string_view name;
};

LoadFailure classifyLoadFailure(const char *moduleName, const char *dlError) {
  std::string_view error = dlError != nullptr ? dlError : "";
  std::string_view name = failingName(error, moduleName);
  // Missing: the module itself, or a library it needs.
  if (error.find("No such file or directory") != std::string_view::npos) {
    return {ERROR_FILE_NOT_FOUND, name};
  }
  if (std::strchr(moduleName, '/') != nullptr && !fileExists(moduleName)) {
    return {ERROR_FILE_NOT_FOUND, moduleName};
  }
  // There, but no module we can load (not ELF, wrong class, unresolved
  // symbols, no permission).
  return {ERROR_BAD_EXE_FORMAT, name};
}

}  // namespace

bool queryProgramName(char *name, std::size_t size) {
  if (name == nullptr || size == 0) return false;
  // The kernel gives at most a page of path here.
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) return false;
  std::size_t kept = static_cast<std::size_t>(length) < size - 1 ? length : size - 1;
  std::memcpy(name, path, kept);
  name[kept] = '\0';
  return true;
}

}  // namespace kelpo::dos

extern "C" {

APIRET DosLoadModule(char *failName, unsigned long failNameSize, const char *moduleName,
                     HMODULE *module) {
  namespace dos = kelpo::dos;
  if (module == nullptr) return ERROR_INVALID_PARAMETER;
  // dlopen would take an empty name for the running program.
  if (moduleName == nullptr || *moduleName == '\0') {
    dos::copyFailName(failName, failNameSize, "");
    return ERROR_FILE_NOT_FOUND;
  }
  void *handle = ::dlopen(moduleName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    dos::LoadFailure failure = dos::classifyLoadFailure(moduleName, ::dlerror());
    dos::copyFailName(failName, failNameSize, failure.name);
    return failure.rc;
  }
  std::vector<void *> &table = dos::moduleTable();
  std::size_t slot = 0;
  while (slot < table.size() && table[slot] != nullptr) ++slot;
  if (slot == table.size()) {
    try {
      table.push_back(nullptr);
    } catch (const std::bad_alloc &) {
      ::dlclose(handle);
      dos::copyFailName(failName, failNameSize, moduleName);
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  table[slot] = handle;
  *module = slot + 1;
  return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE module, unsigned long ordinal, const char *procName, PFN *proc) {
  if (proc == nullptr) return ERROR_INVALID_PARAMETER;
  void *handle = kelpo::dos::moduleHandle(module);
  if (handle == nullptr) return ERROR_INVALID_HANDLE;
  // ELF has no ordinals: only look-ups by name find anything.
  if (ordinal != 0 || procName == nullptr) return ERROR_PROC_NOT_FOUND;
  ::dlerror();
  void *symbol = ::dlsym(handle, procName);
  if (symbol == nullptr) return ERROR_PROC_NOT_FOUND;
  *proc = reinterpret_cast<PFN>(symbol);
  return NO_ERROR;
}

APIRET DosFreeModule(HMODULE module) {
  std::vector<void *> &table = kelpo::dos::moduleTable();
  if (module == 0 || module > table.size() || table[module - 1] == nullptr) {
    return ERROR_INVALID_HANDLE;
  }
  ::dlclose(table[module - 1]);
  table[module - 1] = nullptr;
  return NO_ERROR;
}

}  // extern "C"
