// How the layer's calls answer when the system has no memory for them: with the value that
// says failure and ERROR_NOT_ENOUGH_MEMORY as the last error, never with an exception.
#pragma once

#include <new>

#include "platform/win32/Kernel32.h"
#include "platform/win32/WinError.h"

namespace gdi {

// Body's result, or `failed` with the last error set when Body ran out of memory.
template <class Result, class Body>
Result FailedWithoutMemory(Result failed, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failed;
  }
}

}  // namespace gdi
