#!/usr/bin/env python3
"""The module check's tiers on small trees whose modules lie in the folders of
their tiers (src/<tier>/<module>, ui/<tier>/<module>), included from one root
per tree ("engine/compare/compare.h", "ui/kit/toolkit/plain.h"): a module
includes modules of lower tiers or of its own, never of a higher one; the
whole core lies below the desktop program; every module lies in a tier, in a
folder not named like its tier; the front ends reach the comparison, and the
desktop's window and features the outputs, only through the use cases; the
toolkit-free files' road to Qt is followed through the desktop's headers;
only the comparison's options apply the default author, and only the
comparison's plan reads a document's kind."""
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[0] / 'support'))
from module_trees import CHECK, check_cases  # noqa: E402


def run_check(root):
    done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


# Core modules of three tiers (base and xml of support, package of office,
# compare of engine, review of records) and desktop modules of three
# (toolkit of the kit; the feature review, named like the core's; assembly of
# app).
BASE_TREE = {
    'src/support/base/CMakeLists.txt': 'vantorel_module(base)',
    'src/support/base/result.h': '',
    'src/support/xml/CMakeLists.txt': 'vantorel_module(xml DEPS base)',
    'src/support/xml/xml.h': '#include "support/base/result.h"',
    'src/office/package/CMakeLists.txt': 'vantorel_module(package DEPS xml base)',
    'src/office/package/package.h': '#include "support/base/result.h"\n#include "support/xml/xml.h"',
    'src/engine/compare/CMakeLists.txt': 'vantorel_module(compare DEPS package)',
    'src/engine/compare/compare.h': '#include "office/package/package.h"',
    'src/records/review/CMakeLists.txt': 'vantorel_module(review DEPS base)',
    'src/records/review/review.h': '#include "support/base/result.h"',
    'ui/kit/toolkit/CMakeLists.txt': 'vantorel_ui_module(toolkit DEPS base WINDOW widget.cpp)',
    'ui/kit/toolkit/plain.h': '#include "support/base/result.h"',
    'ui/kit/toolkit/widget.h': '#include <QWidget>\n#include "ui/kit/toolkit/plain.h"',
    'ui/kit/toolkit/widget.cpp': '#include "ui/kit/toolkit/widget.h"',
    'ui/features/review/CMakeLists.txt': 'vantorel_ui_module(review DEPS toolkit review compare)',
    'ui/features/review/bar.h': '#include "ui/kit/toolkit/plain.h"\n#include "records/review/review.h"',
    'ui/features/review/bar.cpp': '#include "ui/features/review/bar.h"\n#include "engine/compare/compare.h"',
    'ui/app/assembly/CMakeLists.txt': 'vantorel_ui_module(assembly DEPS ui/review toolkit WINDOW root_widget.cpp)',
    'ui/app/assembly/root_view.h': '#include "ui/features/review/bar.h"',
    'ui/app/assembly/root_view.cpp': '#include "ui/app/assembly/root_view.h"',
    'ui/app/assembly/root_widget.cpp': '#include "ui/app/assembly/root_view.h"\n#include "ui/kit/toolkit/widget.h"',
}

CASES = [
    # (what, files changed or added, the problems expected: each a list of parts of one line)
    ('modules on lower tiers, the desktop on the core', {}, []),
    ('modules of one tier on one another, without a cycle', {
        'src/office/rels/CMakeLists.txt': 'vantorel_module(rels DEPS package)',
        'src/office/rels/rels.h': '#include "office/package/package.h"',
        'src/engine/compare/CMakeLists.txt': 'vantorel_module(compare DEPS rels package)',
        'src/engine/compare/compare.h': '#include "office/package/package.h"\n#include "office/rels/rels.h"',
    }, []),
    ('modules of one tier in a cycle', {
        'src/office/rels/CMakeLists.txt': 'vantorel_module(rels DEPS package)',
        'src/office/rels/rels.h': '#include "office/package/package.h"',
        'src/office/package/CMakeLists.txt': 'vantorel_module(package DEPS rels xml base)',
        'src/office/package/package.h':
            '#include "support/base/result.h"\n#include "support/xml/xml.h"\n#include "office/rels/rels.h"',
    }, [['dependency cycle: package -> rels -> package']]),
    ('a module on one of a higher tier', {
        'src/support/xml/CMakeLists.txt': 'vantorel_module(xml DEPS review base)',
        'src/support/xml/xml.h': '#include "support/base/result.h"\n#include "records/review/review.h"',
    }, [['src/support/xml/xml.h', 'includes "records/review/review.h" of review',
         'xml of the support tier includes no module of the higher records tier']]),
    ('a core module on a desktop module', {
        'src/records/review/CMakeLists.txt': 'vantorel_module(review DEPS toolkit base)',
        'src/records/review/review.h': '#include "support/base/result.h"\n#include "ui/kit/toolkit/plain.h"',
    }, [['src/records/review/review.h', 'includes "ui/kit/toolkit/plain.h" of toolkit',
         'review of the records tier includes no module of the higher kit tier of the desktop program, '
         'above the whole core']]),
    ('a desktop module of a lower tier on one of a higher', {
        'ui/kit/toolkit/CMakeLists.txt': 'vantorel_ui_module(toolkit DEPS base ui/review WINDOW widget.cpp)',
        'ui/kit/toolkit/widget.cpp': '#include "ui/kit/toolkit/widget.h"\n#include "ui/features/review/bar.h"',
    }, [['ui/kit/toolkit/widget.cpp', 'includes "ui/features/review/bar.h" of ui/review',
         'toolkit of the kit tier includes no module of the higher features tier'],
        ['dependency cycle']]),
    ('a feature on another feature', {
        'ui/features/browser/CMakeLists.txt': 'vantorel_ui_module(browser DEPS ui/review)',
        'ui/features/browser/panel.h': '#include "ui/features/review/bar.h"',
    }, [['ui/features/browser/panel.h', 'browser and ui/review are both features']]),
    ('a core module directly in src/', {
        'src/extras/CMakeLists.txt': 'vantorel_module(extras DEPS base)',
        'src/extras/extra.h': '#include "support/base/result.h"',
    }, [['src/extras: module extras lies in no tier of the core (CORE_TIERS']]),
    ('a core module in a folder that is no tier', {
        'src/misc/extras/CMakeLists.txt': 'vantorel_module(extras DEPS base)',
        'src/misc/extras/extra.h': '#include "support/base/result.h"',
    }, [['src/misc/extras: module extras lies in no tier of the core']]),
    ('a desktop module in a folder that is no tier', {
        'ui/misc/extras/CMakeLists.txt': 'vantorel_ui_module(extras DEPS toolkit)',
        'ui/misc/extras/extra.h': '#include "ui/kit/toolkit/plain.h"',
    }, [['ui/misc/extras: module extras lies in no tier of the desktop program (DESKTOP_TIERS']]),
    # A desktop tier is no core tier, however the folder is named.
    ('a core module in the folder of a desktop tier', {
        'src/kit/extras/CMakeLists.txt': 'vantorel_module(extras DEPS base)',
        'src/kit/extras/extra.h': '#include "support/base/result.h"',
    }, [['src/kit/extras: module extras lies in no tier of the core']]),
    ('one module in two tiers', {
        'src/use_cases/base/CMakeLists.txt': 'vantorel_module(base)',
        'src/use_cases/base/result.h': '',
    }, [['src/use_cases/base: declares module base, which src/support/base declares too']]),
    # Each tree has its own include root: no header hides another.
    ('a desktop header named like a header of the core module of that name', {
        'ui/features/review/review.h': '',
        'ui/features/review/bar.h': '#include "ui/kit/toolkit/plain.h"\n#include "ui/features/review/review.h"',
    }, [['module ui/review declares review but includes nothing of it']]),
    ('a test helper at the path of a header of the core', {
        'tests/compare/CMakeLists.txt': 'vantorel_test(compare DEPS compare)',
        'tests/compare/compare_test.cpp': '#include "engine/compare/compare.h"',
        'tests/engine/compare/compare.h': '',
    }, [['tests/compare/compare_test.cpp', 'includes "engine/compare/compare.h", which a helper under tests/ hides '
         'from src/engine/compare/compare.h'], ['test compare declares compare but includes nothing of it']]),
    ('a module named like its tier', {
        'ui/app/assembly/CMakeLists.txt': '',
        'ui/app/app/CMakeLists.txt': 'vantorel_ui_module(app DEPS ui/review toolkit WINDOW root_widget.cpp)',
        'ui/app/app/root_view.h': '#include "ui/features/review/bar.h"',
        'ui/app/app/root_widget.cpp': '#include "ui/app/app/root_view.h"\n#include "ui/kit/toolkit/widget.h"',
    }, [['ui/app/app: module app is named like its tier; a folder never doubles its parent']]),
    ('the comparison between the records and the outputs', {
        'src/comparison/pipeline/CMakeLists.txt': 'vantorel_module(pipeline DEPS review compare)',
        'src/comparison/pipeline/pipeline.h': '#include "records/review/review.h"\n#include "engine/compare/compare.h"',
        'src/outputs/report/CMakeLists.txt': 'vantorel_module(report DEPS pipeline)',
        'src/outputs/report/report.h': '#include "comparison/pipeline/pipeline.h"',
    }, []),
    ('the comparison on an output', {
        'src/comparison/pipeline/CMakeLists.txt': 'vantorel_module(pipeline DEPS sheet)',
        'src/comparison/pipeline/pipeline.h': '#include "outputs/sheet/sheet.h"',
        'src/outputs/sheet/CMakeLists.txt': 'vantorel_module(sheet DEPS base)',
        'src/outputs/sheet/sheet.h': '#include "support/base/result.h"',
    }, [['src/comparison/pipeline/pipeline.h', 'includes "outputs/sheet/sheet.h" of sheet',
         'pipeline of the comparison tier includes no module of the higher outputs tier']]),
    ('a feature on an output through its use case', {
        'src/outputs/sheet/CMakeLists.txt': 'vantorel_module(sheet DEPS base)',
        'src/outputs/sheet/sheet.h': '#include "support/base/result.h"',
        'src/use_cases/sheet_case/CMakeLists.txt': 'vantorel_module(sheet_case DEPS sheet)',
        'src/use_cases/sheet_case/sheet_case.h': '#include "outputs/sheet/sheet.h"',
        'ui/features/browser/CMakeLists.txt': 'vantorel_ui_module(browser DEPS sheet_case)',
        'ui/features/browser/panel.cpp': '#include "use_cases/sheet_case/sheet_case.h"',
    }, []),
    ('a feature on an output itself', {
        'src/outputs/sheet/CMakeLists.txt': 'vantorel_module(sheet DEPS base)',
        'src/outputs/sheet/sheet.h': '#include "support/base/result.h"',
        'ui/features/browser/CMakeLists.txt': 'vantorel_ui_module(browser DEPS sheet)',
        'ui/features/browser/panel.cpp': '#include "outputs/sheet/sheet.h"',
    }, [['ui/features/browser/panel.cpp', 'includes "outputs/sheet/sheet.h" of sheet',
         'a feature reaches the outputs through their use cases']]),
    ('the window on an output through its use case, and on one itself', {
        'src/outputs/sheet/CMakeLists.txt': 'vantorel_module(sheet DEPS base)',
        'src/outputs/sheet/sheet.h': '#include "support/base/result.h"',
        'src/use_cases/sheet_case/CMakeLists.txt': 'vantorel_module(sheet_case DEPS sheet)',
        'src/use_cases/sheet_case/sheet_case.h': '#include "outputs/sheet/sheet.h"',
        'ui/window/exports/CMakeLists.txt': 'vantorel_ui_module(exports DEPS sheet_case sheet)',
        'ui/window/exports/report.cpp': '#include "use_cases/sheet_case/sheet_case.h"',
        'ui/window/exports/save.cpp': '#include "outputs/sheet/sheet.h"',
    }, [['ui/window/exports/save.cpp', 'includes "outputs/sheet/sheet.h" of sheet',
         'the window reaches the outputs through their use cases']]),
    ('a front end on the comparison', {
        'src/comparison/pipeline/CMakeLists.txt': 'vantorel_module(pipeline DEPS compare)',
        'src/comparison/pipeline/pipeline.h': '#include "engine/compare/compare.h"',
        'ui/app/assembly/CMakeLists.txt':
            'vantorel_ui_module(assembly DEPS ui/review toolkit pipeline WINDOW root_widget.cpp)',
        'ui/app/assembly/root_view.cpp':
            '#include "ui/app/assembly/root_view.h"\n#include "comparison/pipeline/pipeline.h"',
    }, [['ui/app/assembly/root_view.cpp', 'includes "comparison/pipeline/pipeline.h"',
         'a front end compares through the use case']]),
    ('a toolkit-free file reaching Qt through a header of another tier', {
        'ui/app/assembly/root_view.cpp':
            '#include "ui/app/assembly/root_view.h"\n#include "ui/app/assembly/feature_roads.h"',
        'ui/app/assembly/feature_roads.h': '#include "ui/kit/toolkit/widget.h"',
    }, [['ui/app/assembly/root_view.cpp', 'toolkit-free file of module assembly includes Qt',
         'ui/app/assembly/feature_roads.h -> ui/kit/toolkit/widget.h -> <QWidget>']]),
    # The default author is applied beside the comparison's options alone.
    ('the default author named in a comment, in the engine and in the command line\'s grammar', {
        'src/support/base/defaults.h': 'inline constexpr const char* kDefaultChangeAuthor = "vantorel";',
        'src/engine/compare/compare.h':
            '#include "office/package/package.h"\nauto author() { return kDefaultChangeAuthor; }',
        'src/use_cases/sheet_case/CMakeLists.txt': 'vantorel_module(sheet_case DEPS compare)',
        'src/use_cases/sheet_case/sheet_case.cpp':
            '#include "engine/compare/compare.h"\n// falls back to kDefaultChangeAuthor\n/* CompareOptions{"x"} */',
        'src/front_ends/cli/CMakeLists.txt': 'vantorel_module(cli DEPS base)',
        'src/front_ends/cli/definition.cpp':
            '#include "support/base/result.h"\nauto shown = std::string(kDefaultChangeAuthor);',
    }, []),
    ('a use case, a front end and a feature applying the default author themselves', {
        'src/use_cases/sheet_case/CMakeLists.txt': 'vantorel_module(sheet_case DEPS compare)',
        'src/use_cases/sheet_case/sheet_case.cpp':
            '#include "engine/compare/compare.h"\nauto a = author.value_or(std::string(kDefaultChangeAuthor));',
        'src/front_ends/runners/CMakeLists.txt': 'vantorel_module(runners DEPS sheet_case)',
        'src/front_ends/runners/sheet_runner.cpp':
            '#include "use_cases/sheet_case/sheet_case.h"\nconst CompareOptions options{"me", now(), true};',
        'src/use_cases/sheet_case/sheet_case.h': '#include "engine/compare/compare.h"',
        'ui/features/review/bar.cpp':
            '#include "ui/features/review/bar.h"\n#include "engine/compare/compare.h"\n'
            'auto o = CompareOptions{ "vantorel", date, true };',
    }, [['src/use_cases/sheet_case/sheet_case.cpp: applies the default author itself, but compare_options applies it'],
        ['src/front_ends/runners/sheet_runner.cpp: applies the default author itself'],
        ['ui/features/review/bar.cpp: applies the default author itself']]),
    # A document's kind is read by the comparison's plan alone.
    ('a document\'s kind read by the engine, by the plan, in a comment and in a text', {
        'src/engine/compare/compare.cpp':
            '#include "engine/compare/compare.h"\nauto k = main_part(package);',
        'src/use_cases/compare_case/CMakeLists.txt': 'vantorel_module(compare_case DEPS compare)',
        'src/use_cases/compare_case/plan.cpp':
            '#include "engine/compare/compare.h"\nauto k = document_kind_of_file(path);',
        'src/use_cases/sheet_case/CMakeLists.txt': 'vantorel_module(sheet_case DEPS compare)',
        'src/use_cases/sheet_case/sheet_case.cpp':
            '#include "engine/compare/compare.h"\n// unlike main_part(package)\n'
            'auto hint = "call document_kind_of_file(path)";\nauto raw = R"x(locate_main_part(a))x";\n'
            'auto part = word_main_part;\nstd::optional<MainPart> main = opened.main;',
    }, []),
    ('a use case, a front end and the window reading a document\'s kind themselves', {
        'src/use_cases/sheet_case/CMakeLists.txt': 'vantorel_module(sheet_case DEPS compare)',
        'src/use_cases/sheet_case/sheet_case.h': '#include "engine/compare/compare.h"',
        'src/use_cases/sheet_case/sheet_case.cpp':
            '#include "use_cases/sheet_case/sheet_case.h"\nauto k = document_kind_of_file (path);',
        'src/use_cases/compare_case/CMakeLists.txt': 'vantorel_module(compare_case DEPS compare)',
        'src/use_cases/compare_case/compare_case.cpp':
            '#include "engine/compare/compare.h"\nauto k = main_part(package)->kind;',
        'src/front_ends/runners/CMakeLists.txt': 'vantorel_module(runners DEPS sheet_case)',
        'src/front_ends/runners/sheet_runner.cpp':
            '#include "use_cases/sheet_case/sheet_case.h"\nif (main_part(package)) return;',
        'ui/features/review/bar.cpp':
            '#include "ui/features/review/bar.h"\n#include "engine/compare/compare.h"\n'
            'auto main = locate_main_part(has, rels, types);',
    }, [['src/use_cases/sheet_case/sheet_case.cpp: calls document_kind_of_file, but a use case or front end takes '
         'a document\'s kind from the comparison\'s plan'],
        ['src/use_cases/compare_case/compare_case.cpp: calls main_part'],
        ['src/front_ends/runners/sheet_runner.cpp: calls main_part'],
        ['ui/features/review/bar.cpp: calls locate_main_part']]),
]



class ModuleTiers(unittest.TestCase):
    def test_cases(self):
        check_cases(self, BASE_TREE, CASES)


def copy_tree(root):
    """Copies the repository's sources, tests and README into root, as the check reads them."""
    repository = Path(__file__).resolve().parents[1]
    kept = ('.h', '.cpp', '.txt', '.md')
    for tree in ('src', 'ui', 'tests'):
        shutil.copytree(repository / tree, Path(root) / tree, ignore=lambda folder, names: [
            n for n in names if not (Path(folder) / n).is_dir() and not n.endswith(kept)])
    shutil.copy(repository / 'README.md', root)


class RealTree(unittest.TestCase):
    """The repository's own tree passes, and fails once one of its features
    or a module of its window includes an output module."""

    def test_planted_include(self):
        with tempfile.TemporaryDirectory() as root:
            copy_tree(root)
            status, lines = run_check(root)
            self.assertEqual((status, lines), (0, []))
            feature = Path(root) / 'ui/features/browser/browser_model.cpp'
            feature.write_text('#include "outputs/issue_table/table.h"\n' + feature.read_text())
            window = Path(root) / 'ui/window/exports/export_flow.cpp'
            window.write_text('#include "outputs/report/fonts.h"\n' + window.read_text())
            status, lines = run_check(root)
            self.assertEqual(status, 1)
            self.assertIn('ui/features/browser/browser_model.cpp: includes "outputs/issue_table/table.h" of '
                          'issue_table, but a feature reaches the outputs through their use cases', lines)
            self.assertIn('ui/window/exports/export_flow.cpp: includes "outputs/report/fonts.h" of report, but the '
                          'window reaches the outputs through their use cases', lines)

    def test_planted_default_author(self):
        with tempfile.TemporaryDirectory() as root:
            copy_tree(root)
            planted = {
                'src/use_cases/memo_case/memo_case.cpp': 'const std::string author{kDefaultChangeAuthor};',
                'ui/features/turn/our_turn.cpp': 'std::string author() { return std::string(kDefaultChangeAuthor); }',
                'src/front_ends/runners/turn_runner.cpp': 'const CompareOptions planted{"me", "", true};',
            }
            for name, line in planted.items():
                path = Path(root) / name
                path.write_text(path.read_text() + '\n' + line + '\n')
            status, lines = run_check(root)
            self.assertEqual(status, 1)
            self.assertEqual(sorted(lines), sorted(f'{name}: applies the default author itself, but compare_options '
                                                   'applies it' for name in planted))

    def test_planted_kind_read(self):
        with tempfile.TemporaryDirectory() as root:
            copy_tree(root)
            status, lines = run_check(root)
            self.assertEqual((status, lines), (0, []))
            planted = {
                'src/use_cases/memo_case/memo_case.cpp': ('document_kind_of_file', 'auto planted = document_kind_of_file("x");'),
                'src/front_ends/mcp/document_tools.cpp': ('main_part', 'auto planted = [](const Package& p) { return main_part(p); };'),
                'ui/window/compare_job/compare_job.cpp': ('main_part', 'auto planted = [](const Package& p) { return main_part(p); };'),
            }
            for name, (_, line) in planted.items():
                path = Path(root) / name
                path.write_text(path.read_text() + '\n' + line + '\n')
            status, lines = run_check(root)
            self.assertEqual(status, 1)
            self.assertEqual(sorted(lines), sorted(f'{name}: calls {called}, but a use case or front end takes a '
                                                   'document\'s kind from the comparison\'s plan'
                                                   for name, (called, _) in planted.items()))

    def test_planted_steps_include(self):
        # A use case may build on a comparison's steps; a front end or the window may not.
        with tempfile.TemporaryDirectory() as root:
            copy_tree(root)
            include = '#include "use_cases/compare_case/comparison_steps.h"\n'
            planted = ['src/front_ends/mcp/document_tools.cpp', 'ui/window/compare_job/compare_job.cpp']
            for name in planted + ['src/use_cases/documents_report_case/documents_report_case.cpp']:
                path = Path(root) / name
                path.write_text(include + path.read_text())
            status, lines = run_check(root)
            self.assertEqual(status, 1)
            self.assertEqual(sorted(lines), sorted(f'{name}: includes "use_cases/compare_case/comparison_steps.h", '
                                                   'but a front end takes a comparison from compare_case.h'
                                                   for name in planted))


if __name__ == '__main__':
    unittest.main()
