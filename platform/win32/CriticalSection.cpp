/*
 * Maps each lock call onto the matching Win32 critical-section function, treating the class's
 * opaque byte storage as the system structure; the constructor initialises it and the destructor
 * deletes it.
 */
#include "platform/win32/CriticalSection.h"

#include <windows.h>

namespace platform {
namespace {

// Fails the build if the header's 40-byte, 8-aligned storage cannot hold the system structure.
static_assert(sizeof(CRITICAL_SECTION) <= 40 && alignof(CRITICAL_SECTION) <= 8);

CRITICAL_SECTION* Native(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }

}  // namespace

CriticalSection::CriticalSection() { InitializeCriticalSection(Native(storage_)); }
CriticalSection::~CriticalSection() { DeleteCriticalSection(Native(storage_)); }
void CriticalSection::lock() { EnterCriticalSection(Native(storage_)); }
void CriticalSection::unlock() { LeaveCriticalSection(Native(storage_)); }
bool CriticalSection::try_lock() { return TryEnterCriticalSection(Native(storage_)) != FALSE; }

}  // namespace platform
