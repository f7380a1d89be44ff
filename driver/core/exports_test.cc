// The driver library as a driver manager sees it: every ODBC 2.x entry point
// resolves by name, and nothing else is exported.
#include <dlfcn.h>
#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kEntryPoints = {
    // Implemented.
    "SQLAllocConnect",
    "SQLAllocEnv",
    "SQLAllocStmt",
    "SQLBindCol",
    "SQLCancel",
    "SQLColAttributes",
    "SQLConnect",
    "SQLDescribeCol",
    "SQLDisconnect",
    "SQLError",
    "SQLExecDirect",
    "SQLExecute",
    "SQLFetch",
    "SQLFreeConnect",
    "SQLFreeEnv",
    "SQLFreeStmt",
    "SQLGetCursorName",
    "SQLNumResultCols",
    "SQLPrepare",
    "SQLRowCount",
    "SQLSetCursorName",
    "SQLSetParam",
    "SQLTransact",
    "SQLDriverConnect",
    "SQLGetData",
    "SQLBrowseConnect",
    "SQLBindParameter",
    // Present for the driver manager, with little or no function.
    "SQLColumns",
    "SQLGetConnectOption",
    "SQLGetInfo",
    "SQLGetStmtOption",
    "SQLGetTypeInfo",
    "SQLParamData",
    "SQLPutData",
    "SQLSetConnectOption",
    "SQLSetStmtOption",
    "SQLSpecialColumns",
    "SQLStatistics",
    "SQLTables",
    "SQLColumnPrivileges",
    "SQLDescribeParam",
    "SQLExtendedFetch",
    "SQLForeignKeys",
    "SQLMoreResults",
    "SQLNativeSql",
    "SQLNumParams",
    "SQLParamOptions",
    "SQLPrimaryKeys",
    "SQLProcedureColumns",
    "SQLProcedures",
    "SQLSetPos",
    "SQLSetScrollOptions",
    "SQLTablePrivileges",
    // ODBC 3 statement attributes on the statement options, for unixODBC's
    // wide calls.
    "SQLSetStmtAttr",
    "SQLGetStmtAttr",
    // ODBC 3 connection attributes on the connection options: unixODBC
    // passes SQL_ATTR_CONNECTION_TIMEOUT to no other call.
    "SQLSetConnectAttr",
    "SQLGetConnectAttr",
};

// Exported besides the entry points.
const std::set<std::string> kAlsoExported = {"SQLDriverSetup", "KelpoPmDialogTemplate",
                                             "TraceSetLevel", "TraceSetDriverName"};

template <typename T>
bool readAt(const std::vector<char> &file, size_t offset, T *out) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

// Names of the symbols the library defines in its dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const char *path) {
  std::ifstream stream(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(stream)),
                         std::istreambuf_iterator<char>());
  std::set<std::string> names;
  Elf64_Ehdr header;
  if (!readAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    ADD_FAILURE() << path << " is no 64-bit ELF file";
    return names;
  }
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    if (!readAt(file, header.e_shoff + i * sizeof section, &section)) break;
    if (section.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings;
    if (!readAt(file, header.e_shoff + section.sh_link * sizeof strings, &strings)) break;
    for (size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      if (!readAt(file, section.sh_offset + at, &symbol)) break;
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      size_t name = strings.sh_offset + symbol.st_name;
      if (name >= file.size()) continue;
      names.insert(
          std::string(file.data() + name, strnlen(file.data() + name, file.size() - name)));
    }
  }
  return names;
}

TEST(DriverExports, EveryEntryPointResolves) {
  void *library = dlopen(KELPO_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  std::vector<std::string> missing;
  for (const std::string &name : kEntryPoints)
    if (dlsym(library, name.c_str()) == nullptr) missing.push_back(name);
  EXPECT_EQ(missing, std::vector<std::string>{});
  // ODBC 3 handle functions would make a manager treat the driver as ODBC 3.
  EXPECT_EQ(dlsym(library, "SQLAllocHandle"), nullptr);
  dlclose(library);
}

TEST(DriverExports, NothingElseIsExported) {
  const std::set<std::string> exported = definedDynamicSymbols(KELPO_DRIVER_PATH);
  EXPECT_EQ(exported.count("SQLAllocEnv"), 1u);  // the table was read at all
  EXPECT_EQ(exported.count("TraceSetLevel"), 1u);
  std::vector<std::string> unexpected;
  for (const std::string &name : exported)
    if (kEntryPoints.count(name) == 0 && kAlsoExported.count(name) == 0)
      unexpected.push_back(name);  // msql*, C++ names, SQLAllocHandle, ...
  EXPECT_EQ(unexpected, std::vector<std::string>{});
}

}  // namespace
