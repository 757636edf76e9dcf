// The COM object layer the class factory and the command share: identity,
// QueryInterface, reference counts (moved into a weak-reference record
// once one is asked for), the Windows Runtime base methods, free-threaded
// marshalling, and the module's count of live objects and server locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "com_abi.h"

namespace vantorel::shell {

// The factory and the command alike: the identity table, the class table,
// and the reference count (a count while it is not negative, else the
// complement of the weak-reference record's address).
struct ComObject {
    const IInspectableVtbl* identity;
    const void* class_table;
    std::atomic<std::int64_t> refs{1};
};

extern std::atomic<HMODULE> module_handle;
extern std::atomic<std::int64_t> live_object_count;

extern const IExplorerCommandVtbl kCommandTable;

// The object whose class table `self` points to.
inline ComObject* object_of_class(void* self) {
    return reinterpret_cast<ComObject*>(static_cast<char*>(self) - offsetof(ComObject, class_table));
}

HRESULT query_object(ComObject* object, REFIID iid, void** out) noexcept;
ULONG add_ref_object(ComObject* object) noexcept;
ULONG release_object(ComObject* object) noexcept;

// Raises the live count, makes an object of the class (count 1), asks it
// for the interface and drops the first reference.
HRESULT create_object(const void* class_table, REFIID iid, void** out) noexcept;

// A failing HRESULT on its way out: the thread's error information is
// taken and put back, so the caller sees what the failing call left.
HRESULT keep_error_info(HRESULT failure) noexcept;

}  // namespace vantorel::shell
