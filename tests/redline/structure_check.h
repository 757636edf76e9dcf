#pragma once
// Structural rules every fragment the redline writer produces must keep.
// check_redline_structure walks any element (without recursion) and returns
// one line per violation; an empty list means the fragment is well formed.
//
// Rules:
// - revision elements (w:ins, w:del, w:moveFrom, w:moveTo, w:cellIns,
//   w:cellDel and the property change records) carry exactly w:id, w:author,
//   w:date in this order; move range starts add w:name; range ends carry only w:id;
// - the w:id of every revision element and range start is distinct, and
//   each range start has exactly one end of its kind with its id (and the
//   other way round);
// - with require_move_pairs, every move name has exactly one moveFrom and
//   one moveTo range start;
// - every w:t and w:delText has xml:space="preserve";
// - w:delText and w:delInstrText only inside w:del; w:t and w:instrText never inside w:del;
// - a complex field that begins and ends in the fragment has its begin,
//   separate and end in one revision state (all unchanged, all inserted, ...):
//   a reader showing the changes counts every field character, both sides'.
// Content inside copied objects (w:drawing, w:pict, w:object,
// mc:AlternateContent) is not the writer's and is not checked for text rules.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel::testing {

struct StructureCheckOptions {
    std::optional<std::string> author = std::nullopt;  // when set, every w:author must equal it
    std::optional<std::string> date = std::nullopt;    // when set, every w:date must equal it
    bool require_move_pairs = false;
};

inline bool is_tracked_revision_name(std::string_view name) {
    static const std::set<std::string_view> names = {
        "w:ins",         "w:del",           "w:moveFrom",     "w:moveTo",         "w:cellIns",
        "w:cellDel",     "w:rPrChange",     "w:pPrChange",    "w:trPrChange",     "w:tcPrChange",
        "w:tblPrChange", "w:tblPrExChange", "w:sectPrChange", "w:numberingChange"};
    return names.contains(name);
}

inline std::vector<std::string> check_redline_structure(const XmlElement& root,
                                                        const StructureCheckOptions& options = {}) {
    std::vector<std::string> violations;
    auto attribute_names = [](const XmlElement& element) {
        std::vector<std::string> names;
        for (const XmlAttribute& attribute : element.attributes) names.push_back(attribute.name);
        return names;
    };
    auto describe = [](const XmlElement& element) {
        std::string text = "<" + element.name;
        for (const XmlAttribute& attribute : element.attributes)
            text += " " + attribute.name + "=\"" + attribute.value + "\"";
        return text + ">";
    };

    std::map<std::string, std::string> id_owner;  // id -> describing text of its element
    // (range kind, id) -> count of starts / ends
    std::map<std::pair<std::string, std::string>, int> starts;
    std::map<std::pair<std::string, std::string>, int> ends;
    std::map<std::string, std::pair<int, int>> move_names;  // name -> (moveFrom starts, moveTo starts)

    struct Frame {
        const XmlElement* element;
        bool in_del;
        bool in_object;
        std::string_view state;  // the innermost w:ins, w:del, w:moveFrom or w:moveTo; empty outside them
    };
    std::vector<Frame> pending{{&root, false, false, {}}};
    std::vector<std::string_view> open_fields;  // the state each open field began in
    while (!pending.empty()) {
        Frame frame = pending.back();
        pending.pop_back();
        const XmlElement& element = *frame.element;
        const std::string& name = element.name;

        auto claim_id = [&](std::string_view id) {
            auto [where, inserted] = id_owner.emplace(std::string(id), describe(element));
            if (!inserted)
                violations.push_back("duplicate w:id " + std::string(id) + ": " + where->second + " and " +
                                     describe(element));
        };

        if (is_tracked_revision_name(name)) {
            const std::vector<std::string> want = {"w:id", "w:author", "w:date"};
            if (attribute_names(element) != want)
                violations.push_back("revision attributes not w:id, w:author, w:date: " + describe(element));
            if (auto id = attr(element, "w:id")) claim_id(*id);
        }
        const bool range_start = name == "w:moveFromRangeStart" || name == "w:moveToRangeStart";
        const bool range_end = name == "w:moveFromRangeEnd" || name == "w:moveToRangeEnd";
        if (range_start) {
            const std::vector<std::string> want = {"w:id", "w:author", "w:date", "w:name"};
            if (attribute_names(element) != want)
                violations.push_back("range start attributes not w:id, w:author, w:date, w:name: " + describe(element));
            std::string id(attr(element, "w:id").value_or(""));
            claim_id(id);
            ++starts[{name.substr(0, name.size() - 5), id}];
            std::string move(attr(element, "w:name").value_or(""));
            auto& counts = move_names[move];
            (name == "w:moveFromRangeStart" ? counts.first : counts.second) += 1;
        }
        if (range_end) {
            if (attribute_names(element) != std::vector<std::string>{"w:id"})
                violations.push_back("range end attributes not only w:id: " + describe(element));
            ++ends[{name.substr(0, name.size() - 3), std::string(attr(element, "w:id").value_or(""))}];
        }
        if (is_tracked_revision_name(name) || range_start) {
            if (options.author && attr(element, "w:author") != std::optional<std::string_view>(*options.author))
                violations.push_back("unexpected w:author: " + describe(element));
            if (options.date && attr(element, "w:date") != std::optional<std::string_view>(*options.date))
                violations.push_back("unexpected w:date: " + describe(element));
        }

        if (!frame.in_object) {
            if ((name == "w:t" || name == "w:delText") &&
                attr(element, "xml:space") != std::optional<std::string_view>("preserve")) {
                violations.push_back(name + " without xml:space=\"preserve\"");
            }
            if ((name == "w:delText" || name == "w:delInstrText") && !frame.in_del)
                violations.push_back(name + " outside w:del");
            if ((name == "w:t" || name == "w:instrText") && frame.in_del) violations.push_back(name + " inside w:del");
            if (name == "w:fldChar") {
                const std::string_view type = attr(element, "w:fldCharType").value_or("");
                const auto state_name = [](std::string_view state) {
                    return state.empty() ? std::string("unchanged") : std::string(state);
                };
                if (type == "begin") {
                    open_fields.push_back(frame.state);
                } else if ((type == "separate" || type == "end") && !open_fields.empty()) {
                    if (open_fields.back() != frame.state)
                        violations.push_back("field begun " + state_name(open_fields.back()) + " has its " +
                                             std::string(type) + " " + state_name(frame.state));
                    if (type == "end") open_fields.pop_back();
                }
            }
        }

        const bool in_del = frame.in_del || name == "w:del";
        const bool in_object = frame.in_object || name == "w:drawing" || name == "w:pict" || name == "w:object" ||
                               name == "mc:AlternateContent";
        const std::string_view state = name == "w:ins" || name == "w:del" || name == "w:moveFrom" || name == "w:moveTo"
                                           ? std::string_view(element.name)
                                           : frame.state;
        for (auto node = element.children.rbegin(); node != element.children.rend(); ++node) {
            if (const XmlElement* inner = node->as_element()) pending.push_back({inner, in_del, in_object, state});
        }
    }

    for (const auto& [key, count] : starts) {
        const int end_count = ends.contains(key) ? ends.at(key) : 0;
        if (count != 1 || end_count != 1) {
            violations.push_back(key.first + " id " + key.second + ": " + std::to_string(count) + " start(s), " +
                                 std::to_string(end_count) + " end(s)");
        }
    }
    for (const auto& [key, count] : ends) {
        if (!starts.contains(key))
            violations.push_back(key.first + " id " + key.second + ": end without start (" + std::to_string(count) +
                                 ")");
    }
    if (options.require_move_pairs) {
        for (const auto& [move, counts] : move_names) {
            if (counts.first != 1 || counts.second != 1) {
                violations.push_back("move " + move + ": " + std::to_string(counts.first) + " moveFrom and " +
                                     std::to_string(counts.second) + " moveTo range starts");
            }
        }
    }
    return violations;
}

// The same over a node list (the elements of the list, in order, as one fragment).
inline std::vector<std::string> check_redline_structure(const std::vector<XmlNode>& nodes,
                                                        const StructureCheckOptions& options = {}) {
    XmlElement holder("w:body");
    holder.children = nodes;
    return check_redline_structure(holder, options);
}

}  // namespace vantorel::testing
