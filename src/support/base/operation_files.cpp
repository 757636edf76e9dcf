#include "base/operation_files.h"

#include <cstddef>

#include <fmt/format.h>

#include "base/file.h"
#include "base/paths.h"

namespace vantorel {

Status refuse_overwrites(const OperationFiles& files) {
    for (const OperationFile& output : files.outputs)
        for (const OperationFile& input : files.inputs)
            if (same_file(output.path, input.path))
                return fail(fmt::format("{} {} is the same file as {} {}; choose another path", output.role,
                                        display_path(output.path), input.role, display_path(input.path)));
    for (std::size_t i = 0; i < files.outputs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same_file(files.outputs[j].path, files.outputs[i].path))
                return fail(fmt::format("{} and {} are the same file {}; choose two paths", files.outputs[j].role,
                                        files.outputs[i].role, display_path(files.outputs[j].path)));
    return {};
}

}  // namespace vantorel
