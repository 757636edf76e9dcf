/* The binary interface of the COM and shell interfaces the shell extension
 * serves and calls, written from their documented slot orders: plain C
 * structs of function pointers, one table per interface, with the object
 * layout COM expects (a pointer to the table first). It serves where the
 * Windows SDK is absent (the Linux build and its test host); x86-64 has one
 * calling convention, so no attribute is needed. Text is UTF-16. */
#ifndef VANTOREL_SHELL_COM_ABI_H
#define VANTOREL_SHELL_COM_ABI_H

#ifdef _WIN32
/* The SDK's own definitions, in their C form. */
#define CINTERFACE
#define COBJMACROS
#include <inspectable.h>
#include <shobjidl.h>
#include <weakreference.h>
#include <windows.h>
#else

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Signed, so that a failure code, which has its top bit set, is negative: the callers here test
   for failure with "< 0". */
typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t BOOL;
/* Fixed at 16 bits because wchar_t is 32 bits wide on Linux; the extension casts between this and
   char16_t, which needs the two to have the same size. */
typedef uint16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* HMODULE;
/* An opaque handle in which null stands for the empty string, so a method can answer "no name"
   without allocating. */
typedef void* HSTRING;

/* Sixteen bytes with no padding (4 + 2 + 2 + 8), the layout in which COM passes identifiers. */
typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
/* A pointer, as in the SDK's C form, not the C++ reference: callers pass an address, and a method
   can be handed null. */
typedef const GUID* REFIID;
typedef const GUID* REFCLSID;
typedef const GUID* REFGUID;

#define S_OK ((HRESULT)0)
/* A success code although it means "no": a "< 0" test does not catch it, so DllCanUnloadNow's
   answer has to be compared by value. */
#define S_FALSE ((HRESULT)1)
/* The literal is above the int32_t range, so it is unsigned until the cast, which turns it
   negative; without the cast a comparison with zero would not see a failure. */
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)

#define DLL_PROCESS_ATTACH 1
#define SIGDN_FILESYSPATH ((int32_t)0x80058000)
#define ECS_ENABLED 0
#define ECF_DEFAULT 0

typedef int32_t SIGDN;
typedef DWORD EXPCMDSTATE;
typedef DWORD EXPCMDFLAGS;
typedef int32_t TrustLevel; /* BaseTrust is 0 */
typedef uint32_t SFGAOF;

/* Declared ahead of the tables because their signatures name one another's interfaces. IBindCtx,
   IStream and IEnumExplorerCommand get no body below, so they can be passed on as pointers but not
   called through. */
typedef struct IUnknown IUnknown;
typedef struct IInspectable IInspectable;
typedef struct IClassFactory IClassFactory;
typedef struct IExplorerCommand IExplorerCommand;
typedef struct IShellItem IShellItem;
typedef struct IShellItemArray IShellItemArray;
typedef struct IMarshal IMarshal;
typedef struct IWeakReference IWeakReference;
typedef struct IWeakReferenceSource IWeakReferenceSource;
typedef struct IErrorInfo IErrorInfo;
typedef struct IBindCtx IBindCtx;
typedef struct IStream IStream;
typedef struct IEnumExplorerCommand IEnumExplorerCommand;

/* The three slots every table starts with. */
#define VANTOREL_UNKNOWN_SLOTS(Self)                                   \
    HRESULT (*QueryInterface)(Self * self, REFIID iid, void** object); \
    ULONG (*AddRef)(Self * self);                                      \
    ULONG (*Release)(Self * self)

/* The position of an entry is the contract, not its name: a caller compiled elsewhere jumps
   through the nth pointer. Entries must not be moved, dropped or inserted in any of these tables,
   even those nothing here calls. */
typedef struct IUnknownVtbl {
    VANTOREL_UNKNOWN_SLOTS(IUnknown);
} IUnknownVtbl;
struct IUnknown {
    /* Must stay the first member, since an interface pointer is the address of a place that holds
       the table's address. */
    const IUnknownVtbl* lpVtbl;
};

typedef struct IInspectableVtbl {
    VANTOREL_UNKNOWN_SLOTS(IInspectable);
    HRESULT (*GetIids)(IInspectable* self, ULONG* count, IID** iids);
    HRESULT (*GetRuntimeClassName)(IInspectable* self, HSTRING* name);
    HRESULT (*GetTrustLevel)(IInspectable* self, TrustLevel* level);
} IInspectableVtbl;
struct IInspectable {
    const IInspectableVtbl* lpVtbl;
};

/* The factory's own methods take slots 3 and 4, counting from 0 after the three shared ones. */
typedef struct IClassFactoryVtbl {
    VANTOREL_UNKNOWN_SLOTS(IClassFactory);
    HRESULT (*CreateInstance)(IClassFactory* self, IUnknown* outer, REFIID iid, void** object);
    HRESULT (*LockServer)(IClassFactory* self, BOOL lock);
} IClassFactoryVtbl;
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

/* GetTitle, GetIcon and GetToolTip have the same signature, so swapping two of them here or in a
   table filled by position would still compile and answer the wrong question. */
typedef struct IExplorerCommandVtbl {
    VANTOREL_UNKNOWN_SLOTS(IExplorerCommand);
    HRESULT (*GetTitle)(IExplorerCommand* self, IShellItemArray* items, LPWSTR* name);
    HRESULT (*GetIcon)(IExplorerCommand* self, IShellItemArray* items, LPWSTR* icon);
    HRESULT (*GetToolTip)(IExplorerCommand* self, IShellItemArray* items, LPWSTR* tip);
    HRESULT (*GetCanonicalName)(IExplorerCommand* self, GUID* name);
    HRESULT (*GetState)(IExplorerCommand* self, IShellItemArray* items, BOOL ok_to_be_slow, EXPCMDSTATE* state);
    HRESULT (*Invoke)(IExplorerCommand* self, IShellItemArray* items, IBindCtx* bind_context);
    HRESULT (*GetFlags)(IExplorerCommand* self, EXPCMDFLAGS* flags);
    HRESULT (*EnumSubCommands)(IExplorerCommand* self, IEnumExplorerCommand** commands);
} IExplorerCommandVtbl;
struct IExplorerCommand {
    const IExplorerCommandVtbl* lpVtbl;
};

/* BindToHandler and GetParent hold slots 3 and 4, which puts GetDisplayName in slot 5, at byte 40
   of the table with 8-byte pointers. */
typedef struct IShellItemVtbl {
    VANTOREL_UNKNOWN_SLOTS(IShellItem);
    HRESULT (*BindToHandler)(IShellItem* self, IBindCtx* bind_context, REFGUID handler, REFIID iid, void** out);
    HRESULT (*GetParent)(IShellItem* self, IShellItem** parent);
    /* On success the text belongs to the caller, who frees it with the COM task allocator. */
    HRESULT (*GetDisplayName)(IShellItem* self, SIGDN form, LPWSTR* name);
    HRESULT (*GetAttributes)(IShellItem* self, SFGAOF mask, SFGAOF* attributes);
    HRESULT (*Compare)(IShellItem* self, IShellItem* other, DWORD hint, int* order);
} IShellItemVtbl;
struct IShellItem {
    const IShellItemVtbl* lpVtbl;
};

/* Four methods come before GetCount, so it sits in slot 7 and GetItemAt in slot 8; the four are
   needed as place holders even where they are not called. */
typedef struct IShellItemArrayVtbl {
    VANTOREL_UNKNOWN_SLOTS(IShellItemArray);
    HRESULT (*BindToHandler)(IShellItemArray* self, IBindCtx* bind_context, REFGUID handler, REFIID iid, void** out);
    HRESULT (*GetPropertyStore)(IShellItemArray* self, int32_t flags, REFIID iid, void** out);
    HRESULT (*GetPropertyDescriptionList)(IShellItemArray* self, const void* key_type, REFIID iid, void** out);
    HRESULT (*GetAttributes)(IShellItemArray* self, int32_t flags, SFGAOF mask, SFGAOF* attributes);
    HRESULT (*GetCount)(IShellItemArray* self, DWORD* count);
    /* The item comes with a reference of its own, which the caller releases. */
    HRESULT (*GetItemAt)(IShellItemArray* self, DWORD index, IShellItem** item);
    /* Typed as a plain pointer because the enumerator's interface is not declared here; the slot
       still has its full width. */
    HRESULT (*EnumItems)(IShellItemArray* self, void** items);
} IShellItemArrayVtbl;
struct IShellItemArray {
    const IShellItemArrayVtbl* lpVtbl;
};

/* Six methods follow the shared slots. An object that wraps another marshaler has to forward all
   of them, passing the inner pointer as self. */
typedef struct IMarshalVtbl {
    VANTOREL_UNKNOWN_SLOTS(IMarshal);
    HRESULT(*GetUnmarshalClass)
    (IMarshal* self, REFIID iid, void* object, DWORD destination, void* destination_data, DWORD flags, CLSID* clsid);
    HRESULT(*GetMarshalSizeMax)
    (IMarshal* self, REFIID iid, void* object, DWORD destination, void* destination_data, DWORD flags, DWORD* size);
    HRESULT(*MarshalInterface)
    (IMarshal* self, IStream* stream, REFIID iid, void* object, DWORD destination, void* destination_data, DWORD flags);
    HRESULT (*UnmarshalInterface)(IMarshal* self, IStream* stream, REFIID iid, void** object);
    HRESULT (*ReleaseMarshalData)(IMarshal* self, IStream* stream);
    HRESULT (*DisconnectObject)(IMarshal* self, DWORD reserved);
} IMarshalVtbl;
struct IMarshal {
    const IMarshalVtbl* lpVtbl;
};

typedef struct IWeakReferenceVtbl {
    VANTOREL_UNKNOWN_SLOTS(IWeakReference);
    /* A target that is already gone is not an error: the call succeeds and gives a null object, so
       callers must check both the result and the pointer. */
    HRESULT (*Resolve)(IWeakReference* self, REFIID iid, IInspectable** object);
} IWeakReferenceVtbl;
struct IWeakReference {
    const IWeakReferenceVtbl* lpVtbl;
};

typedef struct IWeakReferenceSourceVtbl {
    VANTOREL_UNKNOWN_SLOTS(IWeakReferenceSource);
    HRESULT (*GetWeakReference)(IWeakReferenceSource* self, IWeakReference** reference);
} IWeakReferenceSourceVtbl;
struct IWeakReferenceSource {
    const IWeakReferenceSourceVtbl* lpVtbl;
};

/* Only its IUnknown slots are called here. */
typedef struct IErrorInfoVtbl {
    /* The real table goes on after these slots. A shorter declaration is enough for calls through
       a pointer, but not for implementing the interface. */
    VANTOREL_UNKNOWN_SLOTS(IErrorInfo);
} IErrorInfoVtbl;
struct IErrorInfo {
    const IErrorInfoVtbl* lpVtbl;
};

#ifdef __cplusplus
}
#endif

#endif /* _WIN32 */

#endif
