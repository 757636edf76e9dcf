#pragma once
// An XML text the test writes, parsed; a failed parse fails the test and
// gives an empty element.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "support/xml/xml.h"

namespace vantorel::test {

inline XmlElement parse(std::string_view text) {
    auto parsed = parse_xml(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().to_string());
    return parsed ? std::move(*parsed) : XmlElement();
}

}  // namespace vantorel::test
