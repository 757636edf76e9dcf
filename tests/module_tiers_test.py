#!/usr/bin/env python3
"""The module check's tiers on small trees whose modules lie in the folders of
their tiers (src/<tier>/<module>, ui/src/<tier>/<module>): a module includes
modules of lower tiers or of its own, never of a higher one; the whole core
lies below the desktop program; every module lies in a tier; and the include
roots are the tier folders, for the desktop headers that shadow the core's
and for the toolkit-free files' road to Qt."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[0] / 'support'))
from module_trees import check_cases  # noqa: E402


# Core modules of three tiers (base and xml of support, package of office,
# compare of engine, review of records) and desktop modules of three (kit;
# the feature review, named like the core's; app).
BASE_TREE = {
    'src/support/base/CMakeLists.txt': 'vantorel_module(base)',
    'src/support/base/result.h': '',
    'src/support/xml/CMakeLists.txt': 'vantorel_module(xml DEPS base)',
    'src/support/xml/xml.h': '#include "base/result.h"',
    'src/office/package/CMakeLists.txt': 'vantorel_module(package DEPS xml base)',
    'src/office/package/package.h': '#include "base/result.h"\n#include "xml/xml.h"',
    'src/engine/compare/CMakeLists.txt': 'vantorel_module(compare DEPS package)',
    'src/engine/compare/compare.h': '#include "package/package.h"',
    'src/records/review/CMakeLists.txt': 'vantorel_module(review DEPS base)',
    'src/records/review/review.h': '#include "base/result.h"',
    'ui/src/kit/kit/CMakeLists.txt': 'vantorel_ui_module(kit DEPS base WINDOW widget.cpp)',
    'ui/src/kit/kit/plain.h': '#include "base/result.h"',
    'ui/src/kit/kit/widget.h': '#include <QWidget>\n#include "kit/plain.h"',
    'ui/src/kit/kit/widget.cpp': '#include "kit/widget.h"',
    'ui/src/features/review/CMakeLists.txt': 'vantorel_ui_module(review DEPS kit review compare)',
    'ui/src/features/review/bar.h': '#include "kit/plain.h"\n#include "review/review.h"',
    'ui/src/features/review/bar.cpp': '#include "review/bar.h"\n#include "compare/compare.h"',
    'ui/src/app/app/CMakeLists.txt': 'vantorel_ui_module(app DEPS ui/review kit WINDOW compare_view.cpp)',
    'ui/src/app/app/root_view.h': '#include "review/bar.h"',
    'ui/src/app/app/root_view.cpp': '#include "app/root_view.h"',
    'ui/src/app/app/compare_view.cpp': '#include "app/root_view.h"\n#include "kit/widget.h"',
}

CASES = [
    # (what, files changed or added, the problems expected: each a list of parts of one line)
    ('modules on lower tiers, the desktop on the core', {}, []),
    ('modules of one tier on one another, without a cycle', {
        'src/office/rels/CMakeLists.txt': 'vantorel_module(rels DEPS package)',
        'src/office/rels/rels.h': '#include "package/package.h"',
        'src/engine/compare/CMakeLists.txt': 'vantorel_module(compare DEPS rels package)',
        'src/engine/compare/compare.h': '#include "package/package.h"\n#include "rels/rels.h"',
    }, []),
    ('modules of one tier in a cycle', {
        'src/office/rels/CMakeLists.txt': 'vantorel_module(rels DEPS package)',
        'src/office/rels/rels.h': '#include "package/package.h"',
        'src/office/package/CMakeLists.txt': 'vantorel_module(package DEPS rels xml base)',
        'src/office/package/package.h': '#include "base/result.h"\n#include "xml/xml.h"\n#include "rels/rels.h"',
    }, [['dependency cycle: package -> rels -> package']]),
    ('a module on one of a higher tier', {
        'src/support/xml/CMakeLists.txt': 'vantorel_module(xml DEPS review base)',
        'src/support/xml/xml.h': '#include "base/result.h"\n#include "review/review.h"',
    }, [['src/support/xml/xml.h', 'includes "review/review.h" of review',
         'xml of the support tier includes no module of the higher records tier']]),
    ('a core module on a desktop module', {
        'src/records/review/CMakeLists.txt': 'vantorel_module(review DEPS kit base)',
        'src/records/review/review.h': '#include "base/result.h"\n#include "kit/plain.h"',
    }, [['src/records/review/review.h', 'includes "kit/plain.h" of kit',
         'review of the records tier includes no module of the higher kit tier of the desktop program, '
         'above the whole core']]),
    ('a desktop module of a lower tier on one of a higher', {
        'ui/src/kit/kit/CMakeLists.txt': 'vantorel_ui_module(kit DEPS base ui/review WINDOW widget.cpp)',
        'ui/src/kit/kit/widget.cpp': '#include "kit/widget.h"\n#include "review/bar.h"',
    }, [['ui/src/kit/kit/widget.cpp', 'includes "review/bar.h" of ui/review',
         'kit of the kit tier includes no module of the higher features tier'],
        ['dependency cycle']]),
    ('a feature on another feature', {
        'ui/src/features/browser/CMakeLists.txt': 'vantorel_ui_module(browser DEPS ui/review)',
        'ui/src/features/browser/panel.h': '#include "review/bar.h"',
    }, [['ui/src/features/browser/panel.h', 'browser and ui/review are both features']]),
    ('a core module directly in src/', {
        'src/extras/CMakeLists.txt': 'vantorel_module(extras DEPS base)',
        'src/extras/extra.h': '#include "base/result.h"',
    }, [['src/extras: module extras lies in no tier of the core (CORE_TIERS']]),
    ('a core module in a folder that is no tier', {
        'src/misc/extras/CMakeLists.txt': 'vantorel_module(extras DEPS base)',
        'src/misc/extras/extra.h': '#include "base/result.h"',
    }, [['src/misc/extras: module extras lies in no tier of the core']]),
    ('a desktop module in a folder that is no tier', {
        'ui/src/misc/extras/CMakeLists.txt': 'vantorel_ui_module(extras DEPS kit)',
        'ui/src/misc/extras/extra.h': '#include "kit/plain.h"',
    }, [['ui/src/misc/extras: module extras lies in no tier of the desktop program (DESKTOP_TIERS']]),
    # A desktop tier is no core tier, however the folder is named.
    ('a core module in the folder of a desktop tier', {
        'src/kit/extras/CMakeLists.txt': 'vantorel_module(extras DEPS base)',
        'src/kit/extras/extra.h': '#include "base/result.h"',
    }, [['src/kit/extras: module extras lies in no tier of the core']]),
    ('one module in two tiers', {
        'src/use_cases/base/CMakeLists.txt': 'vantorel_module(base)',
        'src/use_cases/base/result.h': '',
    }, [['src/use_cases/base: declares module base, which src/support/base declares too']]),
    # The desktop's tier folders come before the core's as include roots.
    ('a desktop header named like a header of the core module of that name', {
        'ui/src/features/review/review.h': '',
    }, [['ui/src/features/review/review.h: hides src/records/review/review.h'],
        ['module ui/review declares review but includes nothing of it']]),
    ('a toolkit-free file reaching Qt through a header of another tier', {
        'ui/src/app/app/root_view.cpp': '#include "app/root_view.h"\n#include "app/feature_roads.h"',
        'ui/src/app/app/feature_roads.h': '#include "kit/widget.h"',
    }, [['ui/src/app/app/root_view.cpp', 'toolkit-free file of module app includes Qt',
         'ui/src/app/app/feature_roads.h -> ui/src/kit/kit/widget.h -> <QWidget>']]),
]



class ModuleTiers(unittest.TestCase):
    def test_cases(self):
        check_cases(self, BASE_TREE, CASES)


if __name__ == '__main__':
    unittest.main()
