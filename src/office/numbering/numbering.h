#pragma once
// The list definitions of a Word document (its numbering part): abstract
// numberings, numbering instances ("w:num") with their level overrides, and
// the effective levels of every instance. Reading never fails: definitions
// that lack what they need are skipped one by one.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "office/styles/styles.h"
#include "support/base/string_hash.h"
#include "support/xml/xml.h"

namespace vantorel {

inline constexpr std::size_t numbering_level_count = 9;

enum class NumberFormat : std::uint8_t {
    Decimal,
    LowerLetter,
    UpperLetter,
    LowerRoman,
    UpperRoman,
    Bullet,
    DecimalZero,
    Ordinal,
    None,
    Other,
};

enum class LevelJustification : std::uint8_t { Left, Center, Right };

enum class LevelSuffix : std::uint8_t { Tab, Space, Nothing };

// One "w:lvl". The default value is the level used wherever a definition
// gives none.
struct NumberingLevel {
    std::string text;                                             // "w:lvlText"
    std::optional<std::string> style;                             // "w:pStyle"
    std::optional<XmlElement> paragraph_properties;               // "w:pPr", whole
    std::optional<XmlElement> run_properties;                     // "w:rPr", whole
    std::int32_t start = 0;                                       // "w:start"
    std::optional<std::uint8_t> restart;                          // "w:lvlRestart"
    bool legal = false;                                           // "w:isLgl"
    LevelSuffix suffix = LevelSuffix::Tab;                        // "w:suff"
    LevelJustification justification = LevelJustification::Left;  // "w:lvlJc"
    NumberFormat format = NumberFormat::Decimal;                  // "w:numFmt"

    bool operator==(const NumberingLevel&) const = default;
};

using NumberingLevels = std::array<NumberingLevel, numbering_level_count>;

struct AbstractNumbering {
    NumberingLevels levels;
    std::optional<std::string> num_style_link;  // "w:numStyleLink"
    std::optional<std::string> style_link;      // "w:styleLink" (kept, not followed)
};

struct LevelOverride {
    std::optional<NumberingLevel> level;  // from "w:lvl"
    std::optional<std::int32_t> start;    // "w:startOverride"
};

struct NumberingInstance {
    std::string abstract_id;
    std::map<std::uint8_t, LevelOverride> overrides;  // by level index 0 to 8
};

struct ResolvedNumbering {
    std::string abstract_id;  // after numbering-style links
    NumberingLevels levels;
    std::vector<std::uint8_t> start_overridden;  // ascending
};

template <typename T>
using NumberingMap = std::unordered_map<std::string, T, TransparentStringHash, std::equal_to<>>;

struct Numbering {
    NumberingMap<AbstractNumbering> abstract_numberings;  // by "w:abstractNumId"
    NumberingMap<NumberingInstance> numbering_instances;  // by "w:numId"
    NumberingMap<ResolvedNumbering> resolved_numberings;  // by "w:numId", instances that resolve
};

// The document's numbering, read from the part that word/document.xml's
// numbering relationship names (word/numbering.xml without one). Empty when
// the part is missing or cannot be read.
Numbering document_numbering(const Package& package, const StyleSheet& styles);
// The same with the package's main part and relationships already read.
Numbering document_numbering(const Package& package, const PackageInfo& info, const StyleSheet& styles);

// Adds the definitions under the numbering root, then computes the resolved
// numbering of every instance afresh.
void read_numbering(Numbering& numbering, const XmlElement& root, const StyleSheet& styles);

// The level described by the children of one "w:lvl".
NumberingLevel numbering_level_from_xml(std::span<const XmlNode> children);

// The effective levels of the instance num_id, following numbering-style
// links from its abstract numbering; none when the instance or its abstract
// numbering does not exist.
std::optional<ResolvedNumbering> resolve_num(const Numbering& numbering, std::string_view num_id,
                                             const StyleSheet& styles);

}  // namespace vantorel
