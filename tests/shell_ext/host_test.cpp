// A host for the shell extension: the library is copied into a folder of
// the test's own, beside a stub in place of the desktop program, loaded
// with dlopen and driven through its exports and interface tables, as the
// file manager drives it.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "com_abi.h"
#include "com_ids.h"

namespace {

namespace fs = std::filesystem;
using namespace vantorel::shell;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();
using ErrorInfoFn = HRESULT (*)(ULONG, IErrorInfo**);
using SetErrorInfoFn = HRESULT (*)(ULONG, IErrorInfo*);
using AllocFn = void* (*)(std::size_t);
using FreeFn = void (*)(void*);

// The library loaded from a folder, with its exports and the stand-ins of
// the system calls the host shares with it.
struct Shell {
    // Stays null when dlopen fails, and so do the function pointers below, so check it before
    // calling through any of them.
    void* handle = nullptr;
    GetClassObjectFn get_class_object = nullptr;
    CanUnloadFn can_unload = nullptr;
    ErrorInfoFn get_error_info = nullptr;
    SetErrorInfoFn set_error_info = nullptr;
    AllocFn alloc = nullptr;
    FreeFn free = nullptr;
};

// Each copy's functions are looked up through its own handle, and RTLD_LOCAL keeps one copy's
// symbols from serving the other. RTLD_NOW makes an unresolved symbol fail here and not at the
// first call. A failed load returns an empty Shell, which SetUp reports for the shared copy.
Shell load_shell(const fs::path& library) {
    Shell shell;
    shell.handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!shell.handle) return shell;
    shell.get_class_object = reinterpret_cast<GetClassObjectFn>(dlsym(shell.handle, "DllGetClassObject"));
    shell.can_unload = reinterpret_cast<CanUnloadFn>(dlsym(shell.handle, "DllCanUnloadNow"));
    shell.get_error_info = reinterpret_cast<ErrorInfoFn>(dlsym(shell.handle, "GetErrorInfo"));
    shell.set_error_info = reinterpret_cast<SetErrorInfoFn>(dlsym(shell.handle, "SetErrorInfo"));
    shell.alloc = reinterpret_cast<AllocFn>(dlsym(shell.handle, "CoTaskMemAlloc"));
    shell.free = reinterpret_cast<FreeFn>(dlsym(shell.handle, "CoTaskMemFree"));
    return shell;
}

// Widens char by char with no decoding, so the text must be ASCII. host_narrow is the reverse
// under the same limit; it stops at the terminator and must not be given null.
std::u16string host_u16(std::string_view text) { return std::u16string(text.begin(), text.end()); }
std::string host_narrow(const WCHAR* text) {
    std::string out;
    for (; *text; ++text) out += static_cast<char>(*text);
    return out;
}

// A shell item: a file-system path, or none for a virtual item.
struct FakeItem {
    // Has to stay the first member: fake() casts the interface pointer straight to the FakeItem
    // around it.
    IShellItem item;
    // The initial 1 is the test's own reference. Reaching zero frees nothing, since the test's
    // vector owns the items; the count is there to be compared with 1 after Invoke.
    std::atomic<ULONG> refs{1};
    std::optional<std::u16string> path;
    // The copy of the library under test. Names are allocated with its CoTaskMemAlloc, so that
    // allocation and release go through the same library.
    Shell* shell;
};
FakeItem* fake(IShellItem* self) { return reinterpret_cast<FakeItem*>(self); }

HRESULT item_query(IShellItem*, REFIID, void** out) {
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG item_add_ref(IShellItem* self) { return ++fake(self)->refs; }
ULONG item_release(IShellItem* self) { return --fake(self)->refs; }
HRESULT item_bind(IShellItem*, IBindCtx*, REFGUID, REFIID, void**) { return E_NOTIMPL; }
HRESULT item_parent(IShellItem*, IShellItem**) { return E_NOTIMPL; }
// A virtual item fails here, in the naming call, and not when it is fetched from the array; Invoke
// is expected to skip such an item and go on. On success the caller owns the buffer and must free
// it.
HRESULT item_display_name(IShellItem* self, SIGDN form, LPWSTR* name) {
    FakeItem* item = fake(self);
    if (form != SIGDN_FILESYSPATH || !item->path) return static_cast<HRESULT>(0x80070057);
    // One unit more than the path, for the terminator: "/t/c.docx" has 9 units, so 10 are
    // allocated and copied.
    auto* out = static_cast<WCHAR*>(item->shell->alloc((item->path->size() + 1) * sizeof(WCHAR)));
    std::memcpy(out, item->path->c_str(), (item->path->size() + 1) * sizeof(WCHAR));
    *name = out;
    return S_OK;
}
HRESULT item_attributes(IShellItem*, SFGAOF, SFGAOF*) { return E_NOTIMPL; }
HRESULT item_compare(IShellItem*, IShellItem*, DWORD, int*) { return E_NOTIMPL; }
// The entries are positional and must follow the order of the fields in IShellItemVtbl, because
// the extension calls through these slots.
const IShellItemVtbl kItemTable = {item_query,  item_add_ref,      item_release,    item_bind,
                                   item_parent, item_display_name, item_attributes, item_compare};

// The selection, with the failures a shell may answer with.
struct FakeArray {
    // First for the same reason as in FakeItem: the array functions recover the FakeArray from
    // this address.
    IShellItemArray array;
    std::vector<FakeItem*> items;
    // Takes effect only when negative, as HRESULT failures are; S_OK lets the count through.
    HRESULT count_failure = S_OK;
    // The index at which fetching an item returns an error. When unset it matches no index.
    std::optional<DWORD> failing_index;
    // The index at which fetching succeeds but yields a null item, a case the extension must
    // notice by looking at the pointer and not at the result.
    std::optional<DWORD> empty_index;
};
FakeArray* fake(IShellItemArray* self) { return reinterpret_cast<FakeArray*>(self); }

HRESULT array_query(IShellItemArray*, REFIID, void** out) {
    *out = nullptr;
    return E_NOINTERFACE;
}
// Fixed answers, because the array is a local of the test and its references are not tracked.
// Neither ever reports zero.
ULONG array_add_ref(IShellItemArray*) { return 2; }
ULONG array_release(IShellItemArray*) { return 1; }
HRESULT array_bind(IShellItemArray*, IBindCtx*, REFGUID, REFIID, void**) { return E_NOTIMPL; }
HRESULT array_store(IShellItemArray*, int32_t, REFIID, void**) { return E_NOTIMPL; }
HRESULT array_descriptions(IShellItemArray*, const void*, REFIID, void**) { return E_NOTIMPL; }
HRESULT array_attributes(IShellItemArray*, int32_t, SFGAOF, SFGAOF*) { return E_NOTIMPL; }
// The failure is returned before the count is written, so the caller's variable keeps whatever it
// held.
HRESULT array_count(IShellItemArray* self, DWORD* count) {
    if (fake(self)->count_failure < 0) return fake(self)->count_failure;
    *count = static_cast<DWORD>(fake(self)->items.size());
    return S_OK;
}
// The out-pointer is cleared first, so both the failing and the empty index leave null behind. An
// index past the end makes at() throw.
HRESULT array_item(IShellItemArray* self, DWORD index, IShellItem** item) {
    FakeArray* array = fake(self);
    *item = nullptr;
    if (array->failing_index == index) return static_cast<HRESULT>(0x8000FFFF);
    if (array->empty_index == index) return S_OK;
    FakeItem* found = array->items.at(index);
    // The caller receives a reference of its own. If the extension forgets to release it, the
    // item's count is still above 1 at the end of the row.
    ++found->refs;
    *item = &found->item;
    return S_OK;
}
HRESULT array_enum(IShellItemArray*, void**) { return E_NOTIMPL; }
// Positional like kItemTable: a function moved to another slot would be called in place of its
// neighbour.
const IShellItemArrayVtbl kArrayTable = {array_query,        array_add_ref,    array_release, array_bind, array_store,
                                         array_descriptions, array_attributes, array_count,   array_item, array_enum};

// An error-information object, to see that the extension hands it back.
struct FakeErrorInfo {
    IErrorInfo info;
    // Starts with the test's reference, so a count of 1 after the call shows that nobody else
    // still holds the object.
    std::atomic<ULONG> refs{1};
};
HRESULT info_query(IErrorInfo*, REFIID, void** out) {
    *out = nullptr;
    return E_NOINTERFACE;
}
ULONG info_add_ref(IErrorInfo* self) { return ++reinterpret_cast<FakeErrorInfo*>(self)->refs; }
ULONG info_release(IErrorInfo* self) { return --reinterpret_cast<FakeErrorInfo*>(self)->refs; }
const IErrorInfoVtbl kInfoTable = {info_query, info_add_ref, info_release};

// Works for any interface whose table has a Release entry, and returns the count left. The tests
// compare it with 0 where they expect to drop the last reference.
template <typename T>
ULONG release(T* object) {
    return object->lpVtbl->Release(object);
}

// Both copies of the library are loaded once and shared by the tests, so module-wide counts carry
// over from one test to the next. Each test must therefore release what it obtained and undo its
// server locks, or TearDown fails.
class ShellHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps simultaneous runs apart. Ids are reused, so a folder left by an
        // earlier run is removed first; copy_file would otherwise fail on the files already there.
        folder_ = new fs::path(fs::temp_directory_path() / ("vantorel-shell-" + std::to_string(::getpid())));
        fs::remove_all(*folder_);
        fs::create_directories(*folder_ / "with");
        fs::create_directories(*folder_ / "without");
        // Two real copies are needed: the loader treats the same file opened twice as one library,
        // and each copy has to find its own folder.
        for (const char* place : {"with", "without"})
            fs::copy_file(VANTOREL_SHELL_LIBRARY, *folder_ / place / "vantorel_shell.so");
        // The stub goes beside the first copy only. The other folder provides the case in which
        // Invoke finds no program and returns E_FAIL.
        fs::copy_file(SHELL_STUB_PROGRAM, *folder_ / "with" / "vantorel-ui");
        shell_ = new Shell(load_shell(*folder_ / "with" / "vantorel_shell.so"));
        alone_ = new Shell(load_shell(*folder_ / "without" / "vantorel_shell.so"));
    }
    // Deletes only the structs that hold the pointers. The files can be removed while still
    // mapped, since a mapping keeps the file's contents until it ends.
    static void TearDownTestSuite() {
        // The libraries stay loaded: a sanitizer's report of them needs them mapped.
        fs::remove_all(*folder_);
        delete shell_;
        delete alone_;
        delete folder_;
    }

    void SetUp() override {
        ASSERT_TRUE(shell_->handle && shell_->get_class_object && shell_->can_unload && shell_->alloc)
            << "cannot load the extension: " << dlerror();
        // Named after the running test, so one test can't read arguments left by another. The path
        // reaches the stub through the environment it inherits, so it has to be set before Invoke.
        out_ = *folder_ / ("args-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ::setenv("VANTOREL_STUB_OUT", out_.c_str(), 1);
    }
    // Covers the copy beside the stub; objects made from the other copy are not counted here.
    void TearDown() override { EXPECT_EQ(shell_->can_unload(), S_OK) << "an object or a lock was left alive"; }

    // The caller owns the one reference returned. A failure is recorded without stopping the test,
    // and the result is then null.
    static IClassFactory* factory(const Shell& shell) {
        void* out = nullptr;
        EXPECT_EQ(shell.get_class_object(&kClsidCompareMenuCommand, &kIidClassFactory, &out), S_OK);
        return static_cast<IClassFactory*>(out);
    }
    // The factory is released at once, so a live command is the only thing left that keeps the
    // module in use.
    static IExplorerCommand* command(const Shell& shell) {
        IClassFactory* made = factory(shell);
        void* out = nullptr;
        EXPECT_EQ(made->lpVtbl->CreateInstance(made, nullptr, &kIidExplorerCommand, &out), S_OK);
        release(made);
        return static_cast<IExplorerCommand*>(out);
    }

    // The arguments the stub was started with; none when no program was started.
    std::optional<std::vector<std::string>> started_arguments() {
        // Waits for any child of this process, which relies on the extension starting the program
        // as a direct child. Waiting for its end means the file is complete when read, and reaping
        // it leaves no child for the next row to pick up.
        int status = 0;
        // With no child to wait for, waitpid fails at once, which is how "nothing was started" is
        // told apart from a start. The file isn't opened then, so output from an earlier row can't
        // be mistaken for this one's.
        if (::waitpid(-1, &status, 0) < 0) return std::nullopt;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(out_);
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    static fs::path* folder_;
    static Shell* shell_;
    // The copy with no program in its folder.
    static Shell* alone_;
    fs::path out_;
};

fs::path* ShellHost::folder_ = nullptr;
Shell* ShellHost::shell_ = nullptr;
Shell* ShellHost::alone_ = nullptr;

TEST_F(ShellHost, ClassObjectsAnswerOnlyTheCommandsClassAndTheirOwnInterfaces) {
    EXPECT_EQ(shell_->can_unload(), S_OK);
    const CLSID other = {0x2F185DA9, 0xEE50, 0x4674, {0xA8, 0x52, 0xC3, 0x5D, 0x4B, 0xD2, 0x07, 0x52}};
    struct Row {
        const char* what;
        const CLSID* clsid;
        const IID* iid;
        bool out;
        HRESULT expected;
    };
    const Row rows[] = {
        {"another class", &other, &kIidClassFactory, true, CLASS_E_CLASSNOTAVAILABLE},
        {"no out-pointer", &kClsidCompareMenuCommand, &kIidClassFactory, false, E_POINTER},
        {"the command's interface", &kClsidCompareMenuCommand, &kIidExplorerCommand, true, E_NOINTERFACE},
        {"IUnknown", &kClsidCompareMenuCommand, &kIidUnknown, true, S_OK},
        {"IClassFactory", &kClsidCompareMenuCommand, &kIidClassFactory, true, S_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A non-null marker that is never dereferenced: only a call that really clears the pointer
        // makes the null check below pass.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(shell_->get_class_object(row.clsid, row.iid, row.out ? &out : nullptr), row.expected);
        // Tests the sign and not equality with S_OK, as failures are negative. A refused request
        // must leave no object behind, so the module is still free to unload.
        if (row.expected < 0) {
            if (row.out) {
                EXPECT_EQ(out, nullptr);
            }
            EXPECT_EQ(shell_->can_unload(), S_OK);
            continue;
        }
        EXPECT_EQ(shell_->can_unload(), S_FALSE);
        auto* unknown = static_cast<IUnknown*>(out);
        // Zero shows that the factory was handed out with exactly one reference, whichever
        // interface was asked for.
        EXPECT_EQ(release(unknown), 0u);
        EXPECT_EQ(shell_->can_unload(), S_OK);
    }
}

TEST_F(ShellHost, ServerLocksKeepTheModuleAndAStrayUnlockIsIgnored) {
    IClassFactory* made = factory(*shell_);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->lpVtbl->LockServer(made, 1), S_OK);
    EXPECT_EQ(made->lpVtbl->LockServer(made, 0), S_OK);
    // No lock is left: this unlock must not count the live factory away.
    EXPECT_EQ(made->lpVtbl->LockServer(made, 0), S_OK);
    // The lock count went 1, 0 and stayed at 0, so the answer rests on the factory alone. Had the
    // stray unlock lowered a shared total, this would be S_OK with an object still alive.
    EXPECT_EQ(shell_->can_unload(), S_FALSE);
    EXPECT_EQ(made->lpVtbl->LockServer(made, 1), S_OK);
    EXPECT_EQ(release(made), 0u);
    EXPECT_EQ(shell_->can_unload(), S_FALSE) << "a lock without its unlock keeps the module";
    // Unlocking through a factory made afterwards, as a host may.
    IClassFactory* again = factory(*shell_);
    // The lock was taken through the first factory, which is gone. Undoing it here shows that
    // locks belong to the module and not to a factory, and it is needed for TearDown to pass.
    EXPECT_EQ(again->lpVtbl->LockServer(again, 0), S_OK);
    release(again);
}

TEST_F(ShellHost, TheCommandHasOneIdentityAndCountsItsReferences) {
    IClassFactory* made = factory(*shell_);
    void* out = reinterpret_cast<void*>(1);
    // Any non-null outer object asks for aggregation. This one has no function table, so the
    // refusal has to come without a call into it.
    IUnknown outer{nullptr};
    EXPECT_EQ(made->lpVtbl->CreateInstance(made, &outer, &kIidUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(made->lpVtbl->CreateInstance(made, nullptr, &kIidClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(made->lpVtbl->CreateInstance(made, nullptr, &kIidUnknown, &out), S_OK);
    release(made);
    // Requesting IUnknown yields the pointer that also serves as IInspectable, which the loop
    // below confirms, so the later calls can use the longer table.
    auto* identity = static_cast<IInspectable*>(out);

    void* through = nullptr;
    ASSERT_EQ(identity->lpVtbl->QueryInterface(identity, &kIidExplorerCommand, &through), S_OK);
    auto* command = static_cast<IExplorerCommand*>(through);
    // The command interface lives at another address, yet asking it for IUnknown must give the
    // first pointer again: COM compares objects by that pointer.
    EXPECT_NE(through, out);
    void* back = nullptr;
    ASSERT_EQ(command->lpVtbl->QueryInterface(command, &kIidUnknown, &back), S_OK);
    EXPECT_EQ(back, out);
    for (const IID* iid : {&kIidInspectable, &kIidAgileObject}) {
        void* same = nullptr;
        EXPECT_EQ(command->lpVtbl->QueryInterface(command, iid, &same), S_OK);
        EXPECT_EQ(same, out);
        release(static_cast<IUnknown*>(same));
    }
    EXPECT_EQ(command->lpVtbl->QueryInterface(command, &kIidUnknown, nullptr), E_POINTER);
    release(static_cast<IUnknown*>(back));
    // The references were the original, through and back, three in all; the loop released its own.
    // Dropping two leaves one, so the AddRef below answers 2.
    release(command);

    EXPECT_EQ(identity->lpVtbl->AddRef(identity), 2u);
    EXPECT_EQ(identity->lpVtbl->Release(identity), 1u);
    // The out values here start as something other than the expected answer, so a method that
    // returns S_OK without writing is caught.
    ULONG count = 7;
    IID* iids = reinterpret_cast<IID*>(1);
    EXPECT_EQ(identity->lpVtbl->GetIids(identity, &count, &iids), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(iids, nullptr);
    TrustLevel level = 5;
    EXPECT_EQ(identity->lpVtbl->GetTrustLevel(identity, &level), S_OK);
    EXPECT_EQ(level, 0);
    HSTRING name = reinterpret_cast<HSTRING>(1);
    EXPECT_EQ(identity->lpVtbl->GetRuntimeClassName(identity, &name), S_OK);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(identity->lpVtbl->GetIids(identity, nullptr, &iids), E_POINTER);
    EXPECT_EQ(shell_->can_unload(), S_FALSE);
    EXPECT_EQ(identity->lpVtbl->Release(identity), 0u);
}

TEST_F(ShellHost, AWeakReferenceResolvesOnlyWhileTheCommandLives) {
    IExplorerCommand* made = command(*shell_);
    void* out = nullptr;
    ASSERT_EQ(made->lpVtbl->QueryInterface(made, &kIidWeakReferenceSource, &out), S_OK);
    auto* source = static_cast<IWeakReferenceSource*>(out);
    IWeakReference* weak = nullptr;
    ASSERT_EQ(source->lpVtbl->GetWeakReference(source, &weak), S_OK);
    // The count moved into the record: the source and the command count together.
    EXPECT_EQ(made->lpVtbl->AddRef(made), 3u);
    made->lpVtbl->Release(made);
    release(source);

    IInspectable* resolved = nullptr;
    ASSERT_EQ(weak->lpVtbl->Resolve(weak, &kIidExplorerCommand, &resolved), S_OK);
    // Resolve's out-parameter is typed IInspectable, but it carries the interface that was
    // requested, so addresses are compared.
    EXPECT_EQ(static_cast<void*>(resolved), static_cast<void*>(made));
    release(resolved);

    EXPECT_EQ(release(made), 0u);
    // The weak reference is still held here, yet the module reports it may unload: only the
    // command itself counted.
    EXPECT_EQ(shell_->can_unload(), S_OK);
    resolved = reinterpret_cast<IInspectable*>(1);
    // A command that is gone is not an error: the call succeeds and the null pointer carries the
    // answer, so callers must check the pointer.
    EXPECT_EQ(weak->lpVtbl->Resolve(weak, &kIidExplorerCommand, &resolved), S_OK);
    EXPECT_EQ(resolved, nullptr);
    EXPECT_EQ(release(weak), 0u);
}

TEST_F(ShellHost, TheMarshalerHoldsTheCommandAndAnswersForIt) {
    IExplorerCommand* made = command(*shell_);
    void* out = nullptr;
    ASSERT_EQ(made->lpVtbl->QueryInterface(made, &kIidMarshal, &out), S_OK);
    auto* marshal = static_cast<IMarshal*>(out);
    void* identity = nullptr;
    ASSERT_EQ(marshal->lpVtbl->QueryInterface(marshal, &kIidUnknown, &identity), S_OK);
    void* itself = nullptr;
    ASSERT_EQ(marshal->lpVtbl->QueryInterface(marshal, &kIidMarshal, &itself), S_OK);
    // IMarshal is answered by the marshaler itself and not passed on to the command, which would
    // otherwise be free to return another one.
    EXPECT_EQ(itself, out);
    release(static_cast<IMarshal*>(itself));
    release(static_cast<IUnknown*>(identity));
    release(made);
    EXPECT_EQ(shell_->can_unload(), S_FALSE) << "the marshaler keeps the command";
    // The marshaler has its own count, and this was its last reference. It must let go of the
    // command as well, or TearDown finds the module still in use.
    EXPECT_EQ(release(marshal), 0u);
}

TEST_F(ShellHost, TheCommandsDescriptionsAskNothingOfTheSelection) {
    // Runs against both copies, since the descriptions must not depend on the program being
    // present.
    for (const Shell* shell : {shell_, alone_}) {
        IExplorerCommand* made = command(*shell);
        ASSERT_NE(made, nullptr);
        LPWSTR text = nullptr;
        ASSERT_EQ(made->lpVtbl->GetTitle(made, nullptr, &text), S_OK);
        EXPECT_EQ(host_narrow(text), "Compare with Vantorel");
        shell->free(text);
        // The icon is named whether or not the program is there.
        ASSERT_EQ(made->lpVtbl->GetIcon(made, nullptr, &text), S_OK);
        // The icon path follows the folder each copy was loaded from, with ",0" appended as the
        // icon index.
        const fs::path folder = *folder_ / (shell == shell_ ? "with" : "without");
        EXPECT_EQ(host_narrow(text), (folder / "vantorel-ui").string() + ",0");
        shell->free(text);
        EXPECT_EQ(made->lpVtbl->GetToolTip(made, nullptr, &text), E_NOTIMPL);
        GUID name{};
        EXPECT_EQ(made->lpVtbl->GetCanonicalName(made, &name), S_OK);
        EXPECT_TRUE(same_guid(name, kClsidCompareMenuCommand));
        // Starts at 9 so that the expected state has to be written by the call; flags below does
        // the same.
        EXPCMDSTATE state = 9;
        EXPECT_EQ(made->lpVtbl->GetState(made, nullptr, 0, &state), S_OK);
        EXPECT_EQ(state, static_cast<EXPCMDSTATE>(ECS_ENABLED));
        EXPCMDFLAGS flags = 9;
        EXPECT_EQ(made->lpVtbl->GetFlags(made, &flags), S_OK);
        EXPECT_EQ(flags, static_cast<EXPCMDFLAGS>(ECF_DEFAULT));
        IEnumExplorerCommand* sub = nullptr;
        EXPECT_EQ(made->lpVtbl->EnumSubCommands(made, &sub), E_NOTIMPL);
        release(made);
    }
}

TEST_F(ShellHost, InvokeStartsTheProgramWithOneAddArgumentPerPathInOrder) {
    struct Row {
        const char* what;
        // A path without a value stands for a virtual item, one that has no file-system name.
        std::vector<std::optional<std::string>> paths;
        HRESULT count_failure = S_OK;
        std::optional<DWORD> failing_index;
        std::optional<DWORD> empty_index;
        bool without_program = false;
        HRESULT expected = S_OK;
        // No value means that no program may be started, which differs from a program started with
        // an empty list.
        std::optional<std::vector<std::string>> started;
    };
    const std::optional<std::string> none;
    // A virtual item is skipped and the rest go on, but an item that can't be fetched stops the
    // whole call: with the second of two failing, the first path isn't opened alone. A failed
    // fetch returns its own code, while a null item ends in S_OK.
    const std::vector<Row> rows = {
        {"three items, one virtual",
         {"/t/a b.docx", none, "/t/c.docx"},
         S_OK,
         {},
         {},
         false,
         S_OK,
         std::vector<std::string>{"--add=/t/a b.docx", "--add=/t/c.docx"}},
        {"a path that starts with a dash",
         {"-x.docx"},
         S_OK,
         {},
         {},
         false,
         S_OK,
         std::vector<std::string>{"--add=-x.docx"}},
        {"only virtual items", {none, none}, S_OK, {}, {}, false, S_OK, std::nullopt},
        {"an empty selection", {}, S_OK, {}, {}, false, S_OK, std::nullopt},
        {"the count fails",
         {"/t/a.docx"},
         static_cast<HRESULT>(0x80070005),
         {},
         {},
         false,
         static_cast<HRESULT>(0x80070005),
         std::nullopt},
        {"the second item fails",
         {"/t/a.docx", "/t/b.docx"},
         S_OK,
         1,
         {},
         false,
         static_cast<HRESULT>(0x8000FFFF),
         std::nullopt},
        {"the second item is missing", {"/t/a.docx", "/t/b.docx"}, S_OK, {}, 1, false, S_OK, std::nullopt},
        {"no program beside the extension", {"/t/a.docx"}, S_OK, {}, {}, true, E_FAIL, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Shell& shell = row.without_program ? *alone_ : *shell_;
        // Sized once and never grown: the atomic count makes FakeItem impossible to move, and the
        // array keeps pointers to the elements.
        std::vector<FakeItem> items(row.paths.size());
        FakeArray array{{&kArrayTable}, {}, row.count_failure, row.failing_index, row.empty_index};
        for (std::size_t i = 0; i < row.paths.size(); ++i) {
            items[i].item.lpVtbl = &kItemTable;
            if (row.paths[i]) items[i].path = host_u16(*row.paths[i]);
            items[i].shell = const_cast<Shell*>(&shell);
            array.items.push_back(&items[i]);
        }
        // The failing call's error information reaches the caller as it was.
        FakeErrorInfo info{{&kInfoTable}};
        shell.set_error_info(0, &info.info);
        IExplorerCommand* made = command(shell);
        EXPECT_EQ(made->lpVtbl->Invoke(made, &array.array, nullptr), row.expected);
        release(made);
        IErrorInfo* after = nullptr;
        shell.get_error_info(0, &after);
        EXPECT_EQ(after, &info.info);
        if (after) release(after);
        // Back to 1 once the fetched reference is released, so neither the extension nor the error
        // slot still points at this local object when the row ends.
        EXPECT_EQ(info.refs.load(), 1u);
        // Also collects the stub started by this row, so it has to run before the next Invoke.
        EXPECT_EQ(started_arguments(), row.started);
        for (const FakeItem& item : items) EXPECT_EQ(item.refs.load(), 1u) << "an item was not released";
    }
    IExplorerCommand* made = command(*shell_);
    // A missing selection is refused, unlike an empty one, which succeeds and starts nothing.
    EXPECT_EQ(made->lpVtbl->Invoke(made, nullptr, nullptr), E_POINTER);
    release(made);
}

}  // namespace
