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
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace kelpo {
namespace javabridge {

enum class HandleKind { env, dbc, stmt };

// An environment with the connections and statements made under it. The
// driver managers do not keep one handle's calls apart from another thread's,
// so the bridge's calls on a family take turns under its mutex (call_lock.h);
// families of other objects run side by side.
struct HandleFamily {
  std::mutex mutex;
  // The kind of handle the family's last failed call used, so error() reads
  // that handle's diagnostic. Read and written under mutex.
  std::optional<HandleKind> lastFailure;
};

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
  // environment); 0 when no entry can be made. A child joins its parent's
  // family; an entry without a live parent starts a family of its own.
  int32_t add(HandleKind kind, SQLHANDLE handle, int32_t parentKey);
  // The handle of key when it is a live entry of that kind, else null; with
  // family, the entry's family too.
  SQLHANDLE find(int32_t key, HandleKind kind,
                 std::shared_ptr<HandleFamily> *family = nullptr) const;
  // The family of a live entry of any kind; null for any other key.
  std::shared_ptr<HandleFamily> family(int32_t key) const;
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

  // A copy of an option's text that lives as long as the entry: a driver
  // manager may keep the address it was given (unixODBC keeps a connection's
  // options until the connect) rather than the text. Null when key is no
  // live entry of that kind or no copy can be made.
  const char *keepOptionText(int32_t key, HandleKind kind, SQLUSMALLINT option, const char *text);

 private:
  struct Entry {
    HandleKind kind = HandleKind::env;
    SQLHANDLE handle = nullptr;
    int32_t parent = 0;
    std::shared_ptr<HandleFamily> family;
    bool paramRowInUse = false;
    SQLULEN paramRow = 0;                             // stable: unordered_map nodes do not move
    std::map<SQLUSMALLINT, std::string> optionTexts;  // one copy per option
  };

  int32_t nextKeyLocked();

  mutable std::mutex mutex_;
  std::unordered_map<int32_t, Entry> entries_;
  int32_t lastKey_ = 0;
};

}  // namespace javabridge
}  // namespace kelpo

#endif  // KELPO_JAVA_BRIDGE_HANDLE_TABLE_H
