/*
 * Finds SQLGetPrivateProfileString in the installer library matching the driver manager in the
 * process, and reads a data source's keys with it. loadedObjects lists the process's shared
 * objects, installerLibrariesFor turns them into candidate paths and openInstaller tries those in
 * order. profileReader runs the search once per process and keeps its result, even a null one.
 */
#include "dsn_installer.h"

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cstring>
#include <new>

#include "result_limit.h"

namespace kelpo::driver {

namespace {

struct Manager {
  const char *library;    // the driver manager, as its file name starts
  const char *installer;  // its installer library
};

constexpr std::array<Manager, 2> kManagers = {{
    {"libodbc.so", "libodbcinst.so.2"},
    {"libiodbc.so", "libiodbcinst.so.2"},
}};

// SQLGetPrivateProfileString, alike in both installer libraries.
using ProfileReader = int (*)(const char *section, const char *key, const char *fallback,
                              char *buffer, int bufferSize, const char *file);

std::vector<std::string> loadedObjects() {
  std::vector<std::string> names;
  ::dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) noexcept {
        // Entries without a name, such as the main program's, are skipped.
        if (info->dlpi_name == nullptr || *info->dlpi_name == '\0') return 0;
        // Nothing may be thrown through the loader, which holds its lock.
        try {
          static_cast<std::vector<std::string> *>(data)->emplace_back(info->dlpi_name);
        } catch (const std::bad_alloc &) {
          // A nonzero return stops the walk, so a failed allocation ends the list early instead of
          // throwing.
          return 1;
        }
        return 0;
      },
      &names);
  return names;
}

ProfileReader openInstaller() {
  for (const std::string &path : installerLibrariesFor(loadedObjects())) {
    // Kept open for the life of the process, as the driver manager keeps it.
    void *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A candidate that will not load is passed over; one that loads but lacks the function stays
    // open and is passed over too.
    if (library == nullptr) continue;
    if (void *reader = ::dlsym(library, "SQLGetPrivateProfileString"))
      return reinterpret_cast<ProfileReader>(reader);
  }
  return nullptr;
}

ProfileReader profileReader() {
  static const ProfileReader reader = openInstaller();
  return reader;
}

// Room for one value; longer ones are cut, and then cut again to their limit.
constexpr int kValueSize = 256;

std::optional<std::string> readKey(ProfileReader reader, const std::string &section,
                                   const char *key) {
  char value[kValueSize] = "";
  int length = reader(section.c_str(), key, "", value, sizeof value, "odbc.ini");
  // A zero length or an empty value counts as a missing key, so an empty entry is none.
  if (length <= 0 || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::vector<std::string> installerLibrariesFor(const std::vector<std::string> &loadedObjects) {
  for (const Manager &manager : kManagers) {
    for (const std::string &object : loadedObjects) {
      size_t slash = object.rfind('/');
      size_t start = slash == std::string::npos ? 0 : slash + 1;
      // Compares only the start of the file name: "libodbc.so.2" and "libodbc.so" match unixODBC's
      // entry, "libodbcinst.so.2" does not.
      if (object.compare(start, std::strlen(manager.library), manager.library) != 0) continue;
      std::string beside = object.substr(0, start) + manager.installer;
      // A manager found by bare name gives one candidate, since "beside" it is already the bare
      // installer name.
      if (beside == manager.installer) return {beside};
      return {beside, manager.installer};
    }
  }
  return {kManagers[1].installer, kManagers[0].installer};
}

DataSourceKeys readDataSourceKeys(std::string_view name) {
  DataSourceKeys keys;
  ProfileReader reader = profileReader();
  // Without a reader or a name every key stays empty, so dataSourceValues falls back to splitting
  // the name.
  if (reader == nullptr || name.empty()) return keys;
  std::string section(name);
  keys.server = readKey(reader, section, "Server");
  keys.port = readKey(reader, section, "Port");
  keys.database = readKey(reader, section, "Database");
  keys.user = readKey(reader, section, "User");
  keys.maxResultMB = readKey(reader, section, kResultLimitKey);
  return keys;
}

}  // namespace kelpo::driver
