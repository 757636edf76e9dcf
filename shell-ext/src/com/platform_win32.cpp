// The system calls themselves, on Windows (see platform.h).
#ifdef _WIN32

#include <objbase.h>
#include <shlwapi.h>

#include "platform.h"

namespace vantorel::shell {

// Forwards each platform call to its system counterpart, casting char16_t text to the system's
// wide strings, which also have 16-bit units here; only start_program adds steps of its own.
const std::u16string kDesktopProgram = u"vantorel-ui.exe";

DWORD module_file_name(HMODULE module, WCHAR* buffer, DWORD size) { return GetModuleFileNameW(module, buffer, size); }

bool start_program(const std::u16string& program, const std::u16string& command_line,
                   const std::vector<std::u16string>&) {
    // CreateProcessW may write into the command line.
    std::u16string line = command_line;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Naming the program in its own argument keeps Windows from parsing its path out of the
    // command line. The null environment and directory give the child the host's own.
    if (!CreateProcessW(reinterpret_cast<LPCWSTR>(program.c_str()), reinterpret_cast<LPWSTR>(line.data()), nullptr,
                        nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &process))
        return false;
    // Closing the handles does not end the program; keeping them would leak two for each start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

HRESULT str_dup(const char16_t* text, LPWSTR* copy) { return SHStrDupW(reinterpret_cast<LPCWSTR>(text), copy); }
void task_mem_free(void* memory) { CoTaskMemFree(memory); }
HRESULT get_error_info(IErrorInfo** info) { return GetErrorInfo(0, info); }
HRESULT set_error_info(IErrorInfo* info) { return SetErrorInfo(0, info); }
void note(const char* text) { OutputDebugStringA(text); }
HRESULT create_free_threaded_marshaler(IUnknown** marshaler) {
    return CoCreateFreeThreadedMarshaler(nullptr, marshaler);
}

}  // namespace vantorel::shell

#endif
