// The stand-ins for the system calls where there is no Windows (see
// platform.h). The host process's loader never calls DllMain here, so the
// library calls it itself when it is loaded, with an address inside the
// library as its module handle.
#ifndef _WIN32

#include <dlfcn.h>
#include <spawn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "com_ids.h"
#include "platform.h"

// Carries the extension's platform calls on malloc, dladdr and posix_spawn, converting between the
// interface's UTF-16 text and the system's UTF-8 bytes on the way. The namespace functions for
// strings and error information go through the exported CoTaskMem and ErrorInfo functions, so both
// routes share one allocator and one error slot per thread. The marshaler is a reference-counted
// object with a hand-built method table, owned by whoever called create_free_threaded_marshaler.
extern char** environ;

extern "C" BOOL DllMain(HMODULE module, DWORD reason, void* reserved);

#define VANTOREL_SHELL_EXPORT extern "C" __attribute__((visibility("default")))

// The COM task allocator and the thread's error information, as a host
// would find them in the system's libraries.
VANTOREL_SHELL_EXPORT void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size); }
VANTOREL_SHELL_EXPORT void CoTaskMemFree(void* memory) { std::free(memory); }

namespace {

// Holds a reference of its own while set: SetErrorInfo takes it and GetErrorInfo passes it on to
// the caller.
thread_local IErrorInfo* error_info = nullptr;

// Paths are UTF-8 bytes here; text outside UTF-8 does not survive the trip.
std::u16string utf16(const char* text) {
    std::u16string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; bytes[i];) {
        char32_t c = bytes[i];
        // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
        // bits. For E2 82 AC extra is 2, E2 leaves 0x2, and the two steps give 0x82 and then
        // 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3F >> extra;
        ++i;
        for (; extra > 0 && (bytes[i] & 0xC0) == 0x80; --extra, ++i) c = (c << 6) | (bytes[i] & 0x3F);
        // Continuation bytes still owed mean the sequence broke off. The byte that broke it is not
        // consumed but read as the next lead, and the closing NUL stops the inner loop too, so a
        // cut-off last character does not run past the text.
        if (extra) c = 0xFFFD;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high half followed by a low half is joined, and ++i uses up the low one: D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half on its own becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The marshaler of the stand-in: in one process there is nothing to
// marshal, so every marshaling method declines.
struct Marshaler {
    // Must stay the first member: from() turns the interface pointer back into the object by a
    // plain cast.
    IMarshal marshal;
    std::atomic<ULONG> count{1};
};

Marshaler* from(IMarshal* self) { return reinterpret_cast<Marshaler*>(self); }

HRESULT marshaler_query(IMarshal* self, REFIID iid, void** object) {
    using namespace vantorel::shell;
    if (!iid || !object) return E_POINTER;
    if (!same_guid(*iid, kIidUnknown) && !same_guid(*iid, kIidMarshal)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The pointer handed out carries a reference that the caller has to release.
    ++from(self)->count;
    *object = self;
    return S_OK;
}
ULONG marshaler_add_ref(IMarshal* self) { return ++from(self)->count; }
ULONG marshaler_release(IMarshal* self) {
    // Decides on the value the decrement returned, not on a second read of count, because another
    // thread may have deleted the object by then.
    const ULONG left = --from(self)->count;
    if (left == 0) delete from(self);
    return left;
}
HRESULT declined_class(IMarshal*, REFIID, void*, DWORD, void*, DWORD, CLSID*) { return E_NOTIMPL; }
HRESULT declined_size(IMarshal*, REFIID, void*, DWORD, void*, DWORD, DWORD*) { return E_NOTIMPL; }
HRESULT declined_marshal(IMarshal*, IStream*, REFIID, void*, DWORD, void*, DWORD) { return E_NOTIMPL; }
HRESULT declined_unmarshal(IMarshal*, IStream*, REFIID, void**) { return E_NOTIMPL; }
HRESULT declined_release(IMarshal*, IStream*) { return E_NOTIMPL; }
HRESULT declined_disconnect(IMarshal*, DWORD) { return E_NOTIMPL; }

// The entries are positional, so their order has to follow IMarshalVtbl.
const IMarshalVtbl kMarshalerTable = {marshaler_query,    marshaler_add_ref, marshaler_release,
                                      declined_class,     declined_size,     declined_marshal,
                                      declined_unmarshal, declined_release,  declined_disconnect};

char module_anchor;

// An address within the library serves as the handle because module_file_name gives it to dladdr,
// which finds the file mapped there.
__attribute__((constructor)) void attach() { DllMain(&module_anchor, DLL_PROCESS_ATTACH, nullptr); }

}  // namespace

VANTOREL_SHELL_EXPORT HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info) return E_POINTER;
    *info = error_info;
    // The slot's reference moves to the caller, hence no AddRef; a second call finds the slot
    // empty and returns S_FALSE.
    error_info = nullptr;
    return *info ? S_OK : S_FALSE;
}

VANTOREL_SHELL_EXPORT HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    // AddRef comes before the old object's Release, so setting the object already in the slot
    // cannot destroy it in between.
    if (info) info->lpVtbl->AddRef(info);
    IErrorInfo* old = error_info;
    error_info = info;
    if (old) old->lpVtbl->Release(old);
    return S_OK;
}

namespace vantorel::shell {

const std::u16string kDesktopProgram = u"vantorel-ui";

DWORD module_file_name(HMODULE module, WCHAR* buffer, DWORD size) {
    Dl_info info{};
    if (size == 0 || !dladdr(module, &info) || !info.dli_fname || !*info.dli_fname) return 0;
    const std::u16string path = utf16(info.dli_fname);
    // The NUL needs a unit too. A path of 10 units in a buffer of 10 is cut to 9 and returns 10; a
    // buffer of 11 holds it whole and also returns 10, so the sign of truncation is a result equal
    // to size.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), (size - 1) * sizeof(WCHAR));
        buffer[size - 1] = 0;
        return size;
    }
    std::memcpy(buffer, path.data(), path.size() * sizeof(WCHAR));
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

// Ignores the command line and passes args one by one, so no quoting is involved. True means that
// the process was created, not that it went on to succeed.
bool start_program(const std::u16string& program, const std::u16string&, const std::vector<std::u16string>& args) {
    std::vector<std::string> texts{utf8(program)};
    for (const std::u16string& arg : args) texts.push_back(utf8(arg));
    std::vector<char*> argv;
    // argv points into the strings, so texts must be complete by now: a later push_back could move
    // them and leave the pointers dangling.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The host reaps its children, as it would any other program it starts.
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

HRESULT str_dup(const char16_t* text, LPWSTR* copy) {
    if (!text || !copy) return E_POINTER;
    std::size_t length = 0;
    while (text[length]) ++length;
    // The extra unit is for the NUL, so an empty text still gets an allocation. On failure *copy
    // is left as it was.
    auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((length + 1) * sizeof(WCHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out, text, (length + 1) * sizeof(WCHAR));
    *copy = out;
    return S_OK;
}

void task_mem_free(void* memory) { CoTaskMemFree(memory); }

void note(const char* text) { (void)!std::fwrite(text, 1, std::strlen(text), stderr); }

HRESULT get_error_info(IErrorInfo** info) { return GetErrorInfo(0, info); }
HRESULT set_error_info(IErrorInfo* info) { return SetErrorInfo(0, info); }

HRESULT create_free_threaded_marshaler(IUnknown** marshaler) {
    // The count starts at 1 and that reference is the caller's; the last Release deletes the
    // object.
    auto* made = new (std::nothrow) Marshaler{{&kMarshalerTable}};
    if (!made) return E_OUTOFMEMORY;
    *marshaler = reinterpret_cast<IUnknown*>(&made->marshal);
    return S_OK;
}

}  // namespace vantorel::shell

#endif
