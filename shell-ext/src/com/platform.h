// The few system calls of the shell extension, behind names of its own: on
// Windows they are GetModuleFileNameW, CreateProcessW, SHStrDupW,
// CoTaskMemFree, GetErrorInfo, SetErrorInfo and
// A line for whoever debugs the host: OutputDebugString on Windows,
// standard error elsewhere.
void note(const char* text);

// CoCreateFreeThreadedMarshaler (platform_win32.cpp); elsewhere small
// stand-ins (platform_posix.cpp): dladdr for the module's file, posix_spawn
// with an argument vector and no PATH search, malloc'd strings, a
// per-thread error-information slot and a marshaler that marshals nothing.
#pragma once

#include <string>
#include <vector>

#include "com_abi.h"

namespace vantorel::shell {

// GetModuleFileNameW: the module's full path in `buffer`, NUL-terminated;
// the number of units written without the NUL, `size` when the path did not
// fit, 0 on failure.
DWORD module_file_name(HMODULE module, WCHAR* buffer, DWORD size);

// The desktop program's file name.
extern const std::u16string kDesktopProgram;

// Starts the program and does not wait for it. Windows takes the command
// line, other systems the arguments (after the program's own path).
bool start_program(const std::u16string& program, const std::u16string& command_line,
                   const std::vector<std::u16string>& args);

// SHStrDupW: a copy to be freed with task_mem_free.
HRESULT str_dup(const char16_t* text, LPWSTR* copy);
void task_mem_free(void* memory);

HRESULT get_error_info(IErrorInfo** info);
HRESULT set_error_info(IErrorInfo* info);

// A line for whoever debugs the host: OutputDebugString on Windows,
// standard error elsewhere.
void note(const char* text);

// CoCreateFreeThreadedMarshaler without an outer object.
HRESULT create_free_threaded_marshaler(IUnknown** marshaler);

}  // namespace vantorel::shell
