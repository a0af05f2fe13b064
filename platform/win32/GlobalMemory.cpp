// The global memory blocks: one table of blocks behind one lock. Movable handles are numbers
// that never repeat, so a stale handle finds nothing.
#include "platform/win32/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/Kernel32.h"

namespace {

// A cap of 1 GiB per block, which Fits checks for both allocation and reallocation.
constexpr std::size_t kMaxBlockBytes = std::size_t{1} << 30;

struct Block {
  std::byte* data = nullptr;
  std::size_t size = 0;
  bool movable = false;
  // Only movable blocks count locks. A fixed block keeps 0, so unlocking it answers FALSE with
  // ERROR_SUCCESS.
  int locks = 0;
};

struct Blocks {
  std::mutex lock;
  std::map<std::uintptr_t, Block> byHandle;
  // The two maps are kept in step under the lock. byAddress maps a block's data address back to
  // its handle for GlobalHandle.
  std::map<const std::byte*, std::uintptr_t> byAddress;
  // The step of 8 is added before use, so the first movable handle is 0x10000C.
  std::uintptr_t nextHandle = 0x100004;  // never a valid address: fixed blocks use theirs
  std::size_t held = 0;
  // held is the total size of all live blocks. A limit of 0 means no limit.
  std::size_t limit = 0;

  bool Fits(std::size_t bytes, std::size_t freed) const {
    if (bytes == 0 || bytes > kMaxBlockBytes) return false;
    // freed counts the block's old size as released during a reallocation. With a limit of 100 and
    // 80 held, growing a 30-byte block to 50 checks 80-30+50 = 100, which fits.
    return limit == 0 || held - freed + bytes <= limit;
  }
  Block* Find(HGLOBAL handle) {
    // A fixed block's handle is its data address, so one lookup serves both kinds of block.
    const auto it = byHandle.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == byHandle.end() ? nullptr : &it->second;
  }
};

// Never destroyed: blocks are freed during static destruction and exit handlers too, and a
// block still held at exit stays reachable instead of being reported as lost.
Blocks& TheBlocks() {
  static auto* blocks = new Blocks;
  return *blocks;
}

HGLOBAL HandleOf(std::uintptr_t key) { return reinterpret_cast<HGLOBAL>(key); }

HGLOBAL Fail(DWORD code) {
  SetLastError(code);
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  if (bytes == 0) return Fail(ERROR_INVALID_PARAMETER);
  if (!b.Fits(bytes, 0)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  auto* data = static_cast<std::byte*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes));
  if (!data) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  const bool movable = (flags & GMEM_MOVEABLE) != 0;
  // A fixed block is keyed by its data address, and a movable block by a fresh number.
  const std::uintptr_t key = movable ? (b.nextHandle += 8) : reinterpret_cast<std::uintptr_t>(data);
  b.byHandle[key] = Block{data, bytes, movable, 0};
  b.byAddress[data] = key;
  b.held += bytes;
  return HandleOf(key);
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  Block* found = b.Find(block);
  if (!found) return Fail(ERROR_INVALID_HANDLE);
  if (bytes == 0) return Fail(ERROR_INVALID_PARAMETER);
  if (!b.Fits(bytes, found->size)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  // When realloc fails, the old block stays intact and registered.
  auto* data = static_cast<std::byte*>(std::realloc(found->data, bytes));
  if (!data) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  // Only the grown tail is zeroed. Bytes that were already there keep their values.
  if ((flags & GMEM_ZEROINIT) && bytes > found->size) std::memset(data + found->size, 0, bytes - found->size);
  Block moved = *found;
  b.byAddress.erase(found->data);
  b.held = b.held - moved.size + bytes;
  moved.data = data;
  moved.size = bytes;
  std::uintptr_t key = reinterpret_cast<std::uintptr_t>(block);
  // A fixed handle follows the data's new address, so the old key is erased and the returned
  // handle may differ from the one passed in.
  if (!moved.movable) {
    b.byHandle.erase(key);
    key = reinterpret_cast<std::uintptr_t>(data);
  }
  b.byHandle[key] = moved;
  b.byAddress[data] = key;
  return HandleOf(key);
}

HGLOBAL GlobalFree(HGLOBAL block) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  Block* found = b.Find(block);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    // A failure returns the handle it was given, and success returns null.
    return block;
  }
  b.held -= found->size;
  b.byAddress.erase(found->data);
  std::free(found->data);
  b.byHandle.erase(reinterpret_cast<std::uintptr_t>(block));
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL block) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  Block* found = b.Find(block);
  if (!found) return Fail(ERROR_INVALID_HANDLE);
  if (found->movable) ++found->locks;
  return found->data;
}

BOOL GlobalUnlock(HGLOBAL block) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  Block* found = b.Find(block);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // TRUE is returned while locks remain. At zero, FALSE comes with ERROR_SUCCESS, so a caller can
  // tell it from failure by the last error.
  if (found->locks > 0) --found->locks;
  if (found->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  const Block* found = b.Find(block);
  // An unknown handle gives 0 and sets no error code.
  return found ? found->size : 0;
}

HGLOBAL GlobalHandle(LPCVOID address) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  const auto it = b.byAddress.find(static_cast<const std::byte*>(address));
  // Only a block's start address is found, not a pointer inside a block.
  return it == b.byAddress.end() ? Fail(ERROR_INVALID_HANDLE) : HandleOf(it->second);
}

namespace win32 {

void SetGlobalMemoryLimit(std::size_t bytes) {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  // The limit applies to later allocations and reallocations only. Blocks already held stay, and 0
  // lifts the limit.
  b.limit = bytes;
}

}  // namespace win32
