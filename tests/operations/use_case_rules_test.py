#!/usr/bin/env python3
"""The module check's rule for the use cases, on small trees: a file of
src/operations includes neither the JSON library nor a module of the front
ends (results, cli, main, mcp), even one its CMakeLists.txt declares; and
a front end (the desktop program's modules too) compares only through the
use case, never through the comparison's pipeline."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'support'))
from module_trees import check_cases  # noqa: E402


# base below everything, the use cases on it, cli beside them, and results
# (a front-end module) on the use cases.
BASE_TREE = {
    'src/base/CMakeLists.txt': 'vantorel_module(base)',
    'src/base/result.h': '',
    'src/cli/CMakeLists.txt': 'vantorel_module(cli DEPS base)',
    'src/cli/records.h': '#include "base/result.h"',
    'src/operations/CMakeLists.txt': 'vantorel_module(operations DEPS base)',
    'src/operations/sanitize.h': '#include <string>\n#include "base/result.h"',
    'src/operations/sanitize.cpp': '#include "operations/sanitize.h"',
    'src/results/CMakeLists.txt': 'vantorel_module(results DEPS operations)',
    'src/results/sanitize.h': '#include <nlohmann/json.hpp>\n#include "operations/sanitize.h"',
    'src/pipeline/CMakeLists.txt': 'vantorel_module(pipeline DEPS base)',
    'src/pipeline/pipeline.h': '#include "base/result.h"',
    'src/mcp/CMakeLists.txt': 'vantorel_module(mcp DEPS results base)',
    'src/mcp/tools.cpp': '#include "results/sanitize.h"\n#include "base/result.h"',
}

CASES = [
    # (what, files changed or added, the problems expected: each a list of parts of one line)
    ('a sound tree passes', {}, []),
    ('a use case including the JSON library', {
        'src/operations/sanitize.cpp': '#include <nlohmann/json.hpp>\n#include "operations/sanitize.h"',
    }, [['src/operations/sanitize.cpp', 'includes <nlohmann/json.hpp>', 'leaves its JSON to results']]),
    ('the comparison\'s use case including it', {
        'src/operations/compare.h': '#include <nlohmann/json.hpp>\n#include "base/result.h"',
    }, [['src/operations/compare.h', 'includes <nlohmann/json.hpp>', 'leaves its JSON to results']]),
    ('a use case comparing through the pipeline', {
        'src/operations/CMakeLists.txt': 'vantorel_module(operations DEPS pipeline base)',
        'src/operations/compare.cpp': '#include "pipeline/pipeline.h"',
    }, []),
    ('a front end comparing through the pipeline', {
        'src/mcp/CMakeLists.txt': 'vantorel_module(mcp DEPS results pipeline base)',
        'src/mcp/tools.cpp': '#include "results/sanitize.h"\n#include "base/result.h"\n#include "pipeline/pipeline.h"',
    }, [['src/mcp/tools.cpp', 'includes "pipeline/pipeline.h"', 'compares through the use case']]),
    # Only the file that includes the pipeline is refused, not its module's
    # file that reaches the use case.
    ('a desktop module comparing through the pipeline', {
        'ui/src/exports/CMakeLists.txt': 'vantorel_ui_module(exports DEPS operations pipeline base)',
        'ui/src/exports/export_flow.cpp': '#include "operations/sanitize.h"\n#include "base/result.h"',
        'ui/src/exports/comparison_exports.cpp': '#include "pipeline/pipeline.h"',
    }, [['ui/src/exports/comparison_exports.cpp', 'includes "pipeline/pipeline.h"', 'compares through the use case']]),
    ('a use case including the command line, declared', {
        'src/operations/CMakeLists.txt': 'vantorel_module(operations DEPS cli base)',
        'src/operations/sanitize.h': '#include "cli/records.h"\n#include "base/result.h"',
    }, [['src/operations/sanitize.h', 'includes "cli/records.h"', 'knows no front end']]),
    # results lies above the use cases: declaring it is a cycle besides.
    ('a use case including what shows its result', {
        'src/operations/CMakeLists.txt': 'vantorel_module(operations DEPS results base)',
        'src/operations/sanitize.cpp': '#include "operations/sanitize.h"\n#include "results/sanitize.h"',
    }, [['src/operations/sanitize.cpp', 'includes "results/sanitize.h"', 'knows no front end'],
        ['dependency cycle']]),
]



class UseCaseRules(unittest.TestCase):
    def test_cases(self):
        check_cases(self, BASE_TREE, CASES)


if __name__ == '__main__':
    unittest.main()
