#!/usr/bin/env python3
"""The module check's rules for the desktop program, on small trees: a desktop
module named like a core module, the toolkit-free files that must not reach a
Qt header, files of one module that include each other, the tiers (no module
includes one of a higher tier, no feature another feature, and every module
lies in a tier), and app, which holds only the files that put the window
together."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'support'))
from module_trees import check_cases  # noqa: E402


# A core module base, a core module review, and the desktop modules kit (one
# file on the toolkit, of the kit tier), review (named like the core's, a
# feature) and app (of the tier above the features, with files of the names
# it may hold).
BASE_TREE = {
    'src/base/CMakeLists.txt': 'vantorel_module(base)',
    'src/base/result.h': '',
    'src/review/CMakeLists.txt': 'vantorel_module(review DEPS base)',
    'src/review/review.h': '#include "base/result.h"',
    'ui/src/kit/CMakeLists.txt': 'vantorel_ui_module(kit DEPS base WINDOW widget.cpp)',
    'ui/src/kit/plain.h': '#include "base/result.h"',
    'ui/src/kit/widget.h': '#include <QWidget>\n#include "kit/plain.h"',
    'ui/src/kit/widget.cpp': '#include "kit/widget.h"',
    'ui/src/review/CMakeLists.txt': 'vantorel_ui_module(review DEPS kit review)',
    'ui/src/review/bar.h': '#include "kit/plain.h"\n#include "review/review.h"',
    'ui/src/review/bar.cpp': '#include "review/bar.h"',
    'ui/src/app/CMakeLists.txt': 'vantorel_ui_module(app DEPS ui/review kit WINDOW root_widget.cpp)',
    'ui/src/app/root_view.h': '#include "review/bar.h"',
    'ui/src/app/root_view.cpp': '#include "app/root_view.h"',
    'ui/src/app/root_widget.cpp': '#include "app/root_view.h"\n#include "kit/widget.h"',
}

CASES = [
    # (what, files changed or added, the problems expected: each a list of parts of one line)
    ('a sound tree passes', {}, []),
    ('a toolkit-free file reaching Qt through a desktop header', {
        'ui/src/app/root_view.cpp': '#include "app/root_view.h"\n#include "app/feature_roads.h"',
        'ui/src/app/feature_roads.h': '#include "kit/widget.h"',
    }, [['ui/src/app/root_view.cpp', 'toolkit-free file of module app includes Qt',
         'ui/src/app/feature_roads.h -> ui/src/kit/widget.h -> <QWidget>']]),
    ('a toolkit-free file including Qt itself', {
        'ui/src/review/bar.cpp': '#include <QtCore/QString>\n#include "review/bar.h"',
    }, [['ui/src/review/bar.cpp', 'module ui/review includes Qt', '<QtCore/QString>']]),
    ('files including each other', {
        'ui/src/app/root_view.cpp': '#include "app/root_view.h"\n#include "app/window_start.h"',
        'ui/src/app/window_start.h': '',
        'ui/src/app/window_start.cpp': '#include "app/window_start.h"\n#include "app/root_view.h"',
    }, [['ui/src/app', 'files of module app include each other in a cycle: root_view -> window_start -> root_view']]),
    # The desktop files then get the desktop header in place of the core's.
    ('a desktop header named like a header of the core module of that name', {
        'ui/src/review/review.h': '',
    }, [['ui/src/review/review.h: hides src/review/review.h'],
        ['module ui/review declares review but includes nothing of it']]),
    ('a core module used without declaring it', {
        'ui/src/review/CMakeLists.txt': 'vantorel_ui_module(review DEPS kit)',
    }, [['ui/src/review/bar.h', 'includes "review/review.h"', 'module ui/review does not declare review']]),
    # The tiers: kit, window, features, app, desktop.
    ('a feature on a module of the window tier, which is on the kit', {
        'ui/src/compare_window/CMakeLists.txt': 'vantorel_ui_module(compare_window DEPS kit)',
        'ui/src/compare_window/app_view.h': '#include "kit/plain.h"',
        'ui/src/review/CMakeLists.txt': 'vantorel_ui_module(review DEPS compare_window kit review)',
        'ui/src/review/bar.cpp': '#include "review/bar.h"\n#include "compare_window/app_view.h"',
    }, []),
    ('a feature including another feature', {
        'ui/src/browser/CMakeLists.txt': 'vantorel_ui_module(browser DEPS ui/review)',
        'ui/src/browser/panel.h': '#include "review/bar.h"',
    }, [['ui/src/browser/panel.h', 'includes "review/bar.h" of ui/review',
         'browser and ui/review are both features, which never include one another']]),
    ('a module of the window tier including a feature', {
        'ui/src/compare_window/CMakeLists.txt': 'vantorel_ui_module(compare_window DEPS ui/review)',
        'ui/src/compare_window/app_view.h': '#include "review/bar.h"',
    }, [['ui/src/compare_window/app_view.h', 'includes "review/bar.h" of ui/review',
         'compare_window of the window tier includes no module of the higher features tier']]),
    ('a module of the kit tier including one of the window tier', {
        'ui/src/compare_window/CMakeLists.txt': 'vantorel_ui_module(compare_window)',
        'ui/src/compare_window/app_view.h': '',
        'ui/src/kit/CMakeLists.txt': 'vantorel_ui_module(kit DEPS base compare_window WINDOW widget.cpp)',
        'ui/src/kit/plain.h': '#include "base/result.h"\n#include "compare_window/app_view.h"',
    }, [['ui/src/kit/plain.h', 'includes "compare_window/app_view.h" of compare_window',
         'kit of the kit tier includes no module of the higher window tier']]),
    # app puts the window together from the files APP_FILES names, and holds no view of its own.
    ('a view of the window in app', {
        'ui/src/app/toolbar.h': '#include "kit/plain.h"',
        'ui/src/app/toolbar.cpp': '#include "app/toolbar.h"',
    }, [['ui/src/app/toolbar.cpp', 'app only puts the window together, and toolbar is none of its files'],
        ['ui/src/app/toolbar.h', 'app only puts the window together, and toolbar is none of its files']]),
    ('a desktop module in no tier', {
        'ui/src/extras/CMakeLists.txt': 'vantorel_ui_module(extras DEPS kit)',
        'ui/src/extras/extra.h': '#include "kit/plain.h"',
    }, [['ui/src/extras: module extras lies in no tier of the desktop program']]),
    ('a desktop module named plainly where the core has that name', {
        'ui/src/app/CMakeLists.txt': 'vantorel_ui_module(app DEPS review kit WINDOW root_widget.cpp)',
    }, [['ui/src/app/root_view.h', 'includes "review/bar.h"', 'module app does not declare ui/review'],
        ['module app declares review but includes nothing of it']]),
]



class DesktopModuleRules(unittest.TestCase):
    def test_cases(self):
        check_cases(self, BASE_TREE, CASES)


if __name__ == '__main__':
    unittest.main()
