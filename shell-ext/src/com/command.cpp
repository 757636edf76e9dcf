// CompareMenuCommand, the Explorer command "Compare with Vantorel": starts
// the desktop program beside the extension with one "--add=" argument per
// selected item that has a file-system path, and does not wait for it.

#include <string>
#include <vector>

#include "com_ids.h"
#include "command_line.h"
#include "objects.h"
#include "platform.h"

namespace vantorel::shell {
namespace {

// Counted in UTF-16 units, including room for the terminating zero.
constexpr DWORD kPathUnits = 32768;

// The desktop program in the extension's own folder, found afresh on every
// call.
HRESULT desktop_program_path(std::u16string& program) {
    std::vector<WCHAR> buffer(kPathUnits);
    const DWORD length = module_file_name(module_handle.load(), buffer.data(), kPathUnits);
    // Zero means the call failed, and a length equal to the buffer's means the path was cut off,
    // so neither gives a usable folder.
    if (length == 0 || length == kPathUnits) return E_FAIL;
    std::u16string path(reinterpret_cast<const char16_t*>(buffer.data()), length);
    // Walks back to just after the last separator: for "C:\App\ext.dll" it stops at 7, which
    // leaves "C:\App\".
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] != u'\\' && path[end - 1] != u'/') --end;
    if (end == 0) return E_FAIL;
    // The folder with the separator that ends it, so a root keeps its own.
    program = path.substr(0, end) + kDesktopProgram;
    return S_OK;
}

// The shell holds the address of the object's class table field, so the object is recovered from
// that before the shared counting and query code is used.
HRESULT command_query(IExplorerCommand* self, REFIID iid, void** out) noexcept {
    return query_object(object_of_class(self), iid, out);
}
ULONG command_add_ref(IExplorerCommand* self) noexcept { return add_ref_object(object_of_class(self)); }
ULONG command_release(IExplorerCommand* self) noexcept { return release_object(object_of_class(self)); }

HRESULT get_title(IExplorerCommand*, IShellItemArray*, LPWSTR* name) noexcept {
    // Any success code is flattened to S_OK; a failure passes through keep_error_info, which
    // returns the same code.
    const HRESULT copied = str_dup(u"Compare with Vantorel", name);
    return copied < 0 ? keep_error_info(copied) : S_OK;
}

HRESULT get_icon(IExplorerCommand*, IShellItemArray*, LPWSTR* icon) noexcept {
    std::u16string program;
    if (desktop_program_path(program) < 0) return keep_error_info(E_FAIL);
    // The shell's icon location form, a file and an index after a comma: index 0 is the program's
    // first icon.
    const std::u16string location = program + u",0";
    const HRESULT copied = str_dup(location.c_str(), icon);
    return copied < 0 ? keep_error_info(copied) : S_OK;
}

HRESULT get_tool_tip(IExplorerCommand*, IShellItemArray*, LPWSTR*) noexcept { return keep_error_info(E_NOTIMPL); }

HRESULT get_canonical_name(IExplorerCommand*, GUID* name) noexcept {
    if (!name) return keep_error_info(E_POINTER);
    *name = kClsidCompareMenuCommand;
    return S_OK;
}

// Enabled whatever the selection, without looking at the items, so the menu is never held up by
// slow storage.
HRESULT get_state(IExplorerCommand*, IShellItemArray*, BOOL, EXPCMDSTATE* state) noexcept {
    if (!state) return keep_error_info(E_POINTER);
    *state = ECS_ENABLED;
    return S_OK;
}

// Gathers the paths first and starts the program once for the whole selection, not once per item.
HRESULT invoke(IExplorerCommand*, IShellItemArray* items, IBindCtx*) noexcept {
    if (!items) return keep_error_info(E_POINTER);
    DWORD count = 0;
    if (const HRESULT counted = items->lpVtbl->GetCount(items, &count); counted < 0) return keep_error_info(counted);
    std::vector<std::u16string> paths;
    for (DWORD index = 0; index < count; ++index) {
        IShellItem* item = nullptr;
        const HRESULT got = items->lpVtbl->GetItemAt(items, index, &item);
        if (got < 0) return keep_error_info(got);
        if (!item) return S_OK;
        LPWSTR name = nullptr;
        // An item without a file-system path (a virtual one) is passed over.
        if (item->lpVtbl->GetDisplayName(item, SIGDN_FILESYSPATH, &name) >= 0 && name) {
            // Copied before the shell's buffer is freed on the next line.
            paths.emplace_back(reinterpret_cast<const char16_t*>(name));
            task_mem_free(name);
        }
        // Gives back the reference GetItemAt handed out, whether or not the item had a path.
        item->lpVtbl->Release(item);
    }
    // A selection of virtual items alone is a success with nothing to do, so the program is not
    // opened empty.
    if (paths.empty()) return S_OK;
    std::u16string program;
    if (desktop_program_path(program) < 0) return keep_error_info(E_FAIL);
    const std::vector<std::u16string> args = add_arguments(paths);
    // The starter gets the arguments both joined into one quoted line and as a separate list,
    // built from the same vector so that the two agree.
    if (!start_program(program, command_line(program, args), args)) return keep_error_info(E_FAIL);
    return S_OK;
}

HRESULT get_flags(IExplorerCommand*, EXPCMDFLAGS* flags) noexcept {
    if (!flags) return keep_error_info(E_POINTER);
    *flags = ECF_DEFAULT;
    return S_OK;
}

HRESULT enum_sub_commands(IExplorerCommand*, IEnumExplorerCommand**) noexcept { return keep_error_info(E_NOTIMPL); }

}  // namespace

// Filled by position, so the order must follow IExplorerCommandVtbl. The class factory gives this
// table to the objects it creates.
const IExplorerCommandVtbl kCommandTable = {command_query, command_add_ref, command_release,    get_title,
                                            get_icon,      get_tool_tip,    get_canonical_name, get_state,
                                            invoke,        get_flags,       enum_sub_commands};

}  // namespace vantorel::shell
