// The command line the Explorer command starts the desktop program with,
// as pure functions of UTF-16 text.
#pragma once

#include <string>
#include <vector>

namespace vantorel::shell {

// One "--add=" argument per path, in order.
std::vector<std::u16string> add_arguments(const std::vector<std::u16string>& paths);

// An argument as the Windows convention writes it, so that
// CommandLineToArgvW (and the C runtime) read it back unchanged: quoted
// when it holds a space or a tab; a double quote preceded by a backslash,
// with the backslashes before it doubled; in a quoted argument, the
// backslashes at its end doubled; everything else as it is.
std::u16string quote_argument(const std::u16string& argument);

// The program path in double quotes, then each argument after one space.
std::u16string command_line(const std::u16string& program, const std::vector<std::u16string>& args);

}  // namespace vantorel::shell
