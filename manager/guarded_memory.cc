/*
 * Maps the requested bytes, rounded up to whole pages, plus one more page, makes that last page
 * inaccessible, and places the data so it ends right at it.
 */
#include "guarded_memory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kelpo::manager {

GuardedMemory::GuardedMemory(std::size_t size, std::size_t alignment) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Size 10 with alignment 16 becomes 16; with 4096-byte pages, 8192 bytes are mapped and data
  // starts 16 bytes before the guard.
  size = (size + alignment - 1) / alignment * alignment;
  const std::size_t usable = (size + page - 1) / page * page;
  void *mapping =
      ::mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return;
  mapping_ = mapping;
  mappingSize_ = usable + page;
  char *guard = static_cast<char *>(mapping) + usable;
  if (::mprotect(guard, page, PROT_NONE) != 0) return;
  data_ = guard - size;
}

GuardedMemory::~GuardedMemory() {
  if (mapping_ != nullptr) ::munmap(mapping_, mappingSize_);
}

}  // namespace kelpo::manager
