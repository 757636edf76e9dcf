#pragma once
// Byte-level text helpers for entry names and parts.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/base/utf8.h"  // lossy_utf8, for entry names shown in messages

namespace vantorel {

// The bytes read as code page 437 (the IBM PC character set), in UTF-8;
// bytes below 0x80 stay ASCII.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace vantorel
