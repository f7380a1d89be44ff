// The ODBC handles of all Java objects of the process. A handle is a pointer,
// 64 bits wide, and a Java int field holds 32, so the fields hold small
// positive keys into this table instead. A key that is 0, unknown, freed or of
// another kind turns into a null handle: the driver manager answers
// SQL_INVALID_HANDLE and the method raises its own exception.
#ifndef KELPO_JAVA_BRIDGE_HANDLE_TABLE_H
#define KELPO_JAVA_BRIDGE_HANDLE_TABLE_H

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace kelpo {
namespace javabridge {

enum class HandleKind { env, dbc, stmt };

class HandleTable {
 public:
  // The one table of the process.
  static HandleTable &instance();

  HandleTable() = default;
  // A table whose next key follows lastKey (tests reach the wrap-around).
  explicit HandleTable(int32_t lastKey) : lastKey_(lastKey) {}
  HandleTable(const HandleTable &) = delete;
  HandleTable &operator=(const HandleTable &) = delete;

  // A new key for handle, a child of the entry parentKey (0 for an
  // environment); 0 when no entry can be made.
  int32_t add(HandleKind kind, SQLHANDLE handle, int32_t parentKey);
  // The handle of key when it is a live entry of that kind, else null.
  SQLHANDLE find(int32_t key, HandleKind kind) const;
  // Forgets key; nothing when key is not a live entry of that kind. Entries
  // made under it stay: a free that failed leaves them working, and one that
  // worked had none (ODBC frees a connection only once it is disconnected).
  void remove(int32_t key, HandleKind kind);
  // Forgets the entries made under key but keeps key itself: the statements
  // of a connection after a disconnect.
  void removeChildren(int32_t key);

  // The row counter SQLParamOptions hands to the driver manager for a
  // statement. It lives in the entry, whose address does not change while
  // the entry lives, since the Java object's field may move. Null when key is
  // no live statement. resetParamRow marks it in use and sets it to 0.
  SQLULEN *resetParamRow(int32_t key);
  // The statement's counter when paramOptions gave it to the driver manager.
  bool paramRow(int32_t key, SQLULEN *value) const;

 private:
  struct Entry {
    HandleKind kind;
    SQLHANDLE handle;
    int32_t parent;
    bool paramRowInUse = false;
    SQLULEN paramRow = 0;  // stable: unordered_map nodes do not move
  };

  int32_t nextKeyLocked();

  mutable std::mutex mutex_;
  std::unordered_map<int32_t, Entry> entries_;
  int32_t lastKey_ = 0;
};

}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_HANDLE_TABLE_H
