// The shell extension's exports, its module state, the class factory and
// the object layer of objects.h.

#include <cstddef>
#include <cstdlib>
#include <new>

#include "com_ids.h"
#include "objects.h"
#include "platform.h"

#ifdef _WIN32
#define VANTOREL_SHELL_EXPORT extern "C" __declspec(dllexport)
#else
#define VANTOREL_SHELL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace vantorel::shell {

// Set when the process loads the module, and read later to find the folder the extension lies in.
std::atomic<HMODULE> module_handle{nullptr};
// Commands, class factories and server locks all count here; the module may be unloaded only at
// zero.
std::atomic<std::int64_t> live_object_count{0};

namespace {

// The server locks among the live count, so that an unlock can tell
// whether there is a lock to take back.
std::atomic<std::int64_t> server_locks{0};

// The record an object's counts move into when a weak reference source is
// first asked for; it lives on while weak references to it remain.
struct WeakRecord {
    IWeakReferenceSource source;
    IWeakReference reference;
    // Not an owning pointer: it is valid only while strong is above zero, and the record can
    // outlive the object.
    ComObject* object;
    // Starts from the object's own count and replaces it from then on.
    std::atomic<std::int64_t> strong;
    std::atomic<std::int64_t> weak{1};  // the object's own hold, and every reference handed out
};

// An object's refs field holds either a plain count, zero or more, or the bitwise complement of a
// record's address, which is negative because user-space addresses have a clear top bit. Address
// 4096 is stored as -4097, and complementing that gives 4096 again.
WeakRecord* decode(std::int64_t refs) { return reinterpret_cast<WeakRecord*>(static_cast<std::uintptr_t>(~refs)); }

// fetch_sub returns the value before the subtraction, so 1 means this was the last hold.
void release_weak(WeakRecord* record) noexcept {
    if (record->weak.fetch_sub(1) == 1) delete record;
}

// The identity pointer is the object's own address, so a cast is enough; the class interface
// points further in and needs object_of_class instead.
ComObject* identity_of(void* self) { return static_cast<ComObject*>(self); }

template <typename Interface>
ComObject* object_of(Interface* self) {
    return object_of_class(self);
}

// The two interfaces are members of one record at different offsets, so each needs its own step
// back to the record's start.
WeakRecord* record_of_source(IWeakReferenceSource* self) {
    return reinterpret_cast<WeakRecord*>(reinterpret_cast<char*>(self) - offsetof(WeakRecord, source));
}
WeakRecord* record_of_reference(IWeakReference* self) {
    return reinterpret_cast<WeakRecord*>(reinterpret_cast<char*>(self) - offsetof(WeakRecord, reference));
}

// Weak reference source: its IUnknown is the object's.
HRESULT source_query(IWeakReferenceSource* self, REFIID iid, void** out) noexcept {
    // Any interface of the object can be reached from its weak reference source, and the source's
    // counts are the object's strong count.
    return query_object(record_of_source(self)->object, iid, out);
}
ULONG source_add_ref(IWeakReferenceSource* self) noexcept { return add_ref_object(record_of_source(self)->object); }
ULONG source_release(IWeakReferenceSource* self) noexcept { return release_object(record_of_source(self)->object); }
HRESULT source_get_weak_reference(IWeakReferenceSource* self, IWeakReference** reference) noexcept {
    if (!reference) return E_POINTER;
    WeakRecord* record = record_of_source(self);
    // This count belongs to the caller, who gives it back by releasing the reference. The object's
    // strong count is untouched, so the reference does not keep the object alive.
    record->weak.fetch_add(1);
    *reference = &record->reference;
    return S_OK;
}
const IWeakReferenceSourceVtbl kSourceTable = {source_query, source_add_ref, source_release, source_get_weak_reference};

// Weak reference: an object of its own, counted by the record's weak count.
HRESULT reference_query(IWeakReference* self, REFIID iid, void** out) noexcept {
    if (!iid || !out) return E_POINTER;
    // The object's own interfaces are refused here, as they can be reached only through Resolve,
    // which first makes sure the object still lives.
    if (same_guid(*iid, kIidUnknown) || same_guid(*iid, kIidWeakReference)) {
        record_of_reference(self)->weak.fetch_add(1);
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG reference_add_ref(IWeakReference* self) noexcept {
    return static_cast<ULONG>(record_of_reference(self)->weak.fetch_add(1) + 1);
}
ULONG reference_release(IWeakReference* self) noexcept {
    WeakRecord* record = record_of_reference(self);
    const std::int64_t left = record->weak.fetch_sub(1) - 1;
    if (left == 0) delete record;
    return static_cast<ULONG>(left);
}
HRESULT reference_resolve(IWeakReference* self, REFIID iid, IInspectable** object) noexcept {
    if (!iid || !object) return E_POINTER;
    *object = nullptr;
    WeakRecord* record = record_of_reference(self);
    // A strong reference is taken only while one is left: from 0 the
    // object is gone (or going) for good.
    std::int64_t strong = record->strong.load();
    // A failed exchange reloads strong, so the zero test is repeated on the fresh value. A plain
    // increment could raise the count from 0 while the object is being destroyed.
    do {
        if (strong == 0) return S_OK;
    } while (!record->strong.compare_exchange_weak(strong, strong + 1));
    // The reference just taken holds the object during the query. A successful query adds the
    // caller's own, so the temporary one is dropped whatever the answer.
    const HRESULT answer = query_object(record->object, iid, reinterpret_cast<void**>(object));
    release_object(record->object);
    return answer;
}
const IWeakReferenceVtbl kReferenceTable = {reference_query, reference_add_ref, reference_release, reference_resolve};

// Returns the object's one record, making it on first use. Once refs is negative it does not go
// back to a plain count, so later calls just decode it.
WeakRecord* weak_record(ComObject* object) {
    std::int64_t refs = object->refs.load();
    while (true) {
        if (refs < 0) return decode(refs);
        // Carries over the count as last read: an object with 2 references gets a record with
        // strong 2 and weak 1.
        auto* record = new WeakRecord{{&kSourceTable}, {&kReferenceTable}, object, {refs}};
        // Publishes the record only if refs still has the value copied into it. Otherwise a
        // reference came or went, or another thread published first; the exchange has reloaded
        // refs, and the loop drops this record and looks again.
        if (object->refs.compare_exchange_strong(refs,
                                                 ~static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(record))))
            return record;
        delete record;
    }
}

void destroy(ComObject* object) noexcept {
    // Gives back the object's hold on its record, which stays if weak references remain; they then
    // find strong at 0.
    if (const std::int64_t refs = object->refs.load(); refs < 0) release_weak(decode(refs));
    delete object;
    // Counted down after the delete, so that the module does not report itself unloadable while
    // the object is still being torn down.
    live_object_count.fetch_sub(1);
}

// The marshaling object of one IMarshal query: it keeps the object alive
// and hands the six methods to a free-threaded marshaler.
struct MarshalObject {
    // Must stay first, because marshal_of casts the interface pointer straight to the whole
    // structure.
    IMarshal marshal;
    std::atomic<ULONG> count{1};
    // Holds one strong reference, as marshaler below holds one on the free-threaded marshaler; the
    // last release gives both back.
    ComObject* object;
    IMarshal* marshaler;
};

MarshalObject* marshal_of(IMarshal* self) { return reinterpret_cast<MarshalObject*>(self); }

HRESULT marshal_query(IMarshal* self, REFIID iid, void** out) noexcept {
    if (!iid || !out) return E_POINTER;
    if (same_guid(*iid, kIidMarshal)) {
        marshal_of(self)->count.fetch_add(1);
        *out = self;
        return S_OK;
    }
    // Everything but IMarshal, IUnknown included, is answered by the object, so a caller comparing
    // identities sees one object and not two.
    return query_object(marshal_of(self)->object, iid, out);
}
ULONG marshal_add_ref(IMarshal* self) noexcept { return marshal_of(self)->count.fetch_add(1) + 1; }
ULONG marshal_release(IMarshal* self) noexcept {
    MarshalObject* marshal = marshal_of(self);
    const ULONG left = marshal->count.fetch_sub(1) - 1;
    if (left == 0) {
        release_object(marshal->object);
        marshal->marshaler->lpVtbl->Release(marshal->marshaler);
        delete marshal;
    }
    return left;
}
HRESULT marshal_get_unmarshal_class(IMarshal* self, REFIID iid, void* object, DWORD destination, void* data,
                                    DWORD flags, CLSID* clsid) noexcept {
    // The inner marshaler is passed as self, since its methods expect their own object and not
    // this wrapper; the other forwarding methods do the same.
    IMarshal* to = marshal_of(self)->marshaler;
    return to->lpVtbl->GetUnmarshalClass(to, iid, object, destination, data, flags, clsid);
}
HRESULT marshal_get_size_max(IMarshal* self, REFIID iid, void* object, DWORD destination, void* data, DWORD flags,
                             DWORD* size) noexcept {
    IMarshal* to = marshal_of(self)->marshaler;
    return to->lpVtbl->GetMarshalSizeMax(to, iid, object, destination, data, flags, size);
}
HRESULT marshal_interface(IMarshal* self, IStream* stream, REFIID iid, void* object, DWORD destination, void* data,
                          DWORD flags) noexcept {
    IMarshal* to = marshal_of(self)->marshaler;
    return to->lpVtbl->MarshalInterface(to, stream, iid, object, destination, data, flags);
}
HRESULT marshal_unmarshal(IMarshal* self, IStream* stream, REFIID iid, void** object) noexcept {
    IMarshal* to = marshal_of(self)->marshaler;
    return to->lpVtbl->UnmarshalInterface(to, stream, iid, object);
}
HRESULT marshal_release_data(IMarshal* self, IStream* stream) noexcept {
    IMarshal* to = marshal_of(self)->marshaler;
    return to->lpVtbl->ReleaseMarshalData(to, stream);
}
HRESULT marshal_disconnect(IMarshal* self, DWORD reserved) noexcept {
    IMarshal* to = marshal_of(self)->marshaler;
    return to->lpVtbl->DisconnectObject(to, reserved);
}
const IMarshalVtbl kMarshalTable = {
    marshal_query,     marshal_add_ref,   marshal_release,      marshal_get_unmarshal_class, marshal_get_size_max,
    marshal_interface, marshal_unmarshal, marshal_release_data, marshal_disconnect};

// Makes a new wrapper per query, so two queries for IMarshal give different pointers, each with
// its own count.
IMarshal* make_marshal(ComObject* object) {
    IUnknown* made = nullptr;
    void* marshaler = nullptr;
    // A free-threaded marshaler is always to be had; without one the
    // process is in no state to go on.
    if (create_free_threaded_marshaler(&made) < 0 || !made) std::abort();
    const HRESULT asked = made->lpVtbl->QueryInterface(made, &kIidMarshal, &marshaler);
    // The query took a reference of its own, so the creation reference is no longer needed.
    made->lpVtbl->Release(made);
    if (asked < 0 || !marshaler) std::abort();
    add_ref_object(object);
    // The initial count of 1 is the caller's, so query_object adds none when it hands this pointer
    // out.
    auto* marshal = new MarshalObject{{&kMarshalTable}, {1}, object, static_cast<IMarshal*>(marshaler)};
    return &marshal->marshal;
}

// The identity table (IInspectable).
HRESULT identity_query(IInspectable* self, REFIID iid, void** out) noexcept {
    return query_object(identity_of(self), iid, out);
}
ULONG identity_add_ref(IInspectable* self) noexcept { return add_ref_object(identity_of(self)); }
ULONG identity_release(IInspectable* self) noexcept { return release_object(identity_of(self)); }
// Reports an empty list as a success; with a null array the caller has nothing to free.
HRESULT get_iids(IInspectable*, ULONG* count, IID** iids) noexcept {
    if (!count || !iids) return E_POINTER;
    *count = 0;
    *iids = nullptr;
    return S_OK;
}
HRESULT get_runtime_class_name(IInspectable*, HSTRING* name) noexcept {
    if (!name) return E_POINTER;
    *name = nullptr;
    return S_OK;
}
HRESULT get_trust_level(IInspectable*, TrustLevel* level) noexcept {
    if (!level) return E_POINTER;
    *level = 0;
    return S_OK;
}
const IInspectableVtbl kIdentityTable = {identity_query, identity_add_ref,       identity_release,
                                         get_iids,       get_runtime_class_name, get_trust_level};

// The class factory.
HRESULT factory_query(IClassFactory* self, REFIID iid, void** out) noexcept {
    return query_object(object_of(self), iid, out);
}
ULONG factory_add_ref(IClassFactory* self) noexcept { return add_ref_object(object_of(self)); }
ULONG factory_release(IClassFactory* self) noexcept { return release_object(object_of(self)); }
HRESULT create_instance(IClassFactory*, IUnknown* outer, REFIID iid, void** out) noexcept {
    if (!iid || !out) return keep_error_info(E_POINTER);
    *out = nullptr;
    // Aggregation would need the object to pass its identity on to an outer one, which these
    // objects have no place for.
    if (outer) return keep_error_info(CLASS_E_NOAGGREGATION);
    // The creation takes the requested interface directly, and an interface the command lacks
    // fails here with no object left behind.
    const HRESULT made = create_object(&kCommandTable, iid, out);
    return made < 0 ? keep_error_info(made) : made;
}
HRESULT lock_server(IClassFactory*, BOOL lock) noexcept {
    if (lock) {
        server_locks.fetch_add(1);
        live_object_count.fetch_add(1);
        return S_OK;
    }
    // An unlock without a lock would take the count below the live objects
    // and let the module be unloaded under them: it is ignored, and noted.
    std::int64_t locks = server_locks.load();
    // Check and decrement happen as one exchange, so that two unlocks racing for a single lock
    // cannot both take it.
    do {
        if (locks <= 0) {
            note("vantorel_shell: LockServer(FALSE) without a matching lock was ignored\n");
            return S_OK;
        }
    } while (!server_locks.compare_exchange_weak(locks, locks - 1));
    live_object_count.fetch_sub(1);
    return S_OK;
}
const IClassFactoryVtbl kFactoryTable = {factory_query, factory_add_ref, factory_release, create_instance, lock_server};

}  // namespace

HRESULT query_object(ComObject* object, REFIID iid, void** out) noexcept {
    if (!iid || !out) return E_POINTER;
    // Commands and factories share one object layout; the class table's address is what tells them
    // apart and decides which class interface is offered.
    const bool is_factory = object->class_table == &kFactoryTable;
    void* answer = nullptr;
    // COM requires the same pointer for every IUnknown query on an object, so these all give the
    // object's address. IAgileObject is a marker with no methods beyond IUnknown's, so the
    // identity table can serve it.
    if (same_guid(*iid, kIidUnknown) || same_guid(*iid, kIidInspectable) || same_guid(*iid, kIidAgileObject)) {
        answer = object;
    } else if (same_guid(*iid, is_factory ? kIidClassFactory : kIidExplorerCommand)) {
        // The field's address and not its value: an interface pointer has to point at the place
        // that holds the table pointer.
        answer = &object->class_table;
    } else if (same_guid(*iid, kIidMarshal)) {
        *out = make_marshal(object);
        return S_OK;
    } else if (same_guid(*iid, kIidWeakReferenceSource)) {
        WeakRecord* record = weak_record(object);
        // By now the counts live in the record, so this raises its strong count, the one
        // source_release lowers again.
        add_ref_object(object);
        *out = &record->source;
        return S_OK;
    }
    if (!answer) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    add_ref_object(object);
    *out = answer;
    return S_OK;
}

// The caller must already hold a reference, which keeps the object and any record alive during the
// call.
ULONG add_ref_object(ComObject* object) noexcept {
    std::int64_t refs = object->refs.load();
    while (true) {
        if (refs < 0) return static_cast<ULONG>(decode(refs)->strong.fetch_add(1) + 1);
        // An exchange instead of a plain add, because another thread may swap the count for an
        // encoded record address in between, and adding to that would spoil the address.
        if (object->refs.compare_exchange_weak(refs, refs + 1)) return static_cast<ULONG>(refs + 1);
    }
}

ULONG release_object(ComObject* object) noexcept {
    std::int64_t refs = object->refs.load();
    std::int64_t left = 0;
    while (true) {
        if (refs < 0) {
            left = decode(refs)->strong.fetch_sub(1) - 1;
            break;
        }
        if (object->refs.compare_exchange_weak(refs, refs - 1)) {
            left = refs - 1;
            break;
        }
    }
    // Only the call that takes the count to 0 gets here with 0, so the object is destroyed once.
    // It must not be touched after this.
    if (left == 0) destroy(object);
    return static_cast<ULONG>(left);
}

HRESULT create_object(const void* class_table, REFIID iid, void** out) noexcept {
    // Raised before the object exists, to match the decrement in destroy, which also runs when the
    // query below fails.
    live_object_count.fetch_add(1);
    auto* object = new ComObject{&kIdentityTable, class_table};
    const HRESULT answer = query_object(object, iid, out);
    // Drops the creation reference. After a successful query the count goes from 2 to 1 and the
    // caller owns the object; after a refused one it goes from 1 to 0 and the object is destroyed.
    release_object(object);
    return answer;
}

// Reads the current error object and sets it again, then drops the reference it was given. The
// code comes back unchanged, so callers can wrap it around a return value.
HRESULT keep_error_info(HRESULT failure) noexcept {
    IErrorInfo* info = nullptr;
    if (get_error_info(&info) < 0) info = nullptr;
    set_error_info(info);
    if (info) info->lpVtbl->Release(info);
    return failure;
}

}  // namespace vantorel::shell

using namespace vantorel::shell;

VANTOREL_SHELL_EXPORT BOOL DllMain(HMODULE module, DWORD reason, void*) {
    // Other reasons, such as threads starting or the module unloading, leave the handle as it is.
    if (reason == DLL_PROCESS_ATTACH) module_handle.exchange(module);
    return 1;
}

VANTOREL_SHELL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!same_guid(*clsid, kClsidCompareMenuCommand)) return CLASS_E_CLASSNOTAVAILABLE;
    // Each call makes a new factory, which counts as a live object and so keeps the module loaded
    // while the caller holds it.
    return create_object(&kFactoryTable, iid, out);
}

// S_FALSE tells COM to keep the module loaded, as its code and tables are still in use by live
// objects or a server lock is held.
VANTOREL_SHELL_EXPORT HRESULT DllCanUnloadNow() { return live_object_count.load() == 0 ? S_OK : S_FALSE; }
