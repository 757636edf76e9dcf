// What any comparison of two files must do before and after comparing,
// and nothing else: read and inflate both packages, parse every XML part of
// both, and write the revised side's parts back as a redline's would be
// (each tree written as XML, deflated, the archive saved through a
// temporary file). bench_io_floor.py runs this beside `vantorel compare`
// on the same files; the comparison is measured against it.
//   bench_io_floor ORIGINAL REVISED OUTPUT
// Prints "floor MS" (its own clock, from the first read to the file saved).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "office/package/package.h"
#include "support/base/heap.h"
#include "support/xml/xml.h"

using namespace vantorel;

namespace {

bool is_xml_name(std::string_view name) { return name.ends_with(".xml") || name.ends_with(".rels"); }

int fail_with(const Error& error) {
    std::fprintf(stderr, "%s\n", error.to_string().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_io_floor ORIGINAL REVISED OUTPUT\n");
        return 2;
    }
    // The heap set up as the program sets it up: the floor is what the
    // same process would spend.
    prepare_process_heap();
    const auto start = std::chrono::steady_clock::now();
    Result<Package> original = open_package(argv[1]);
    if (!original) return fail_with(original.error());
    Result<Package> revised = open_package(argv[2]);
    if (!revised) return fail_with(revised.error());
    // Both sides parsed, as a comparison reads them; the original's trees
    // are released once parsed, the revised side's written back.
    for (const Part& part : original->parts) {
        if (!is_xml_name(part.name)) continue;
        if (Result<XmlElement> root = read_xml_part(*original, part.name); !root) return fail_with(root.error());
    }
    Package redline;
    for (const Part& part : revised->parts) {
        if (!is_xml_name(part.name)) {
            redline.parts.push_back(part);
            continue;
        }
        Result<XmlElement> root = read_xml_part(*revised, part.name);
        if (!root) return fail_with(root.error());
        write_xml_part(redline, part.name, *root, part.data.size() + 64 * 1024);
    }
    if (Status saved = save_package(redline, argv[3]); !saved) return fail_with(saved.error());
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("floor %.1f\n", elapsed.count());
    return 0;
}
