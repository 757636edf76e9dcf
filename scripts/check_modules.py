#!/usr/bin/env python3
"""Checks the module layering of src/, ui/ and tests/.

Every folder src/<tier>/<module> is a module declared by vantorel_module(name
DEPS ...) in its CMakeLists.txt, and every folder ui/<tier>/<module> one of
the desktop program declared by vantorel_ui_module(name DEPS ...); the two
trees share one set of names, except that a desktop module named like a core
module is "ui/{name}". Each tree has one include root, so that an include
says where it leads: src/ for the core ("engine/redline/pair.h"), the
repository for the desktop program ("ui/features/turn/our_turn.h"); an include
names the module whose folder holds the file. Every folder under tests/ is a
test program declared by vantorel_test(name DEPS ...), and every folder under
tests/ui/ one declared by vantorel_ui_test(name DEPS ...). A file may include
headers of its own module and of the modules its folder declares, nothing
else; every declared module must be included somewhere in the folder; and the
modules must form no cycle. Helpers several test programs share live in
tests/support/ (no program of its own), for the desktop program's tests too;
a test that includes one answers for that helper's includes too. A test that
includes a helper of another test program's folder stands on the module that
program tests.

The modules lie in tiers, each tier a folder, lowest first as CORE_TIERS and
DESKTOP_TIERS name them, and the whole core below every desktop tier; no
module is named like its tier (a folder never doubles its parent). A module
includes no module of a higher tier, except along the CROSSINGS still to be
moved; within a tier the modules form no cycle either (as everywhere). The
comparison (the pipeline and its Comparison record) has a tier of its own,
above the engine and the records and below the outputs. The desktop's tiers
are the kit (toolkit, platform, settings), the window's state and its shared
roads, the features, app (the window put together) and the program; a
feature never includes another feature: what features share lies in the
window tier, and app wires one to another through the window's services.

Two older layouts are still read, for the check's own tests: modules in
src/<tier>/ and ui/src/<tier>/ with every tier folder an include root (the
desktop's before the core's, so that a desktop module named like a core
module must not have a header of the same name), and modules directly in
src/ and ui/src/, which take the desktop tiers from DESKTOP_TIERS's lists and
have no core tiers.

The app tier's module holds no view of its own: its files are only the few
that put the window together, which APP_FILES names.

A desktop module's toolkit-free files (its sources outside the WINDOW list,
which go into the program rather than the window library) include no Qt
header, neither directly nor through the desktop program's headers they
include. And within a desktop module no files include each other in a
cycle, a file's header and source counting as one.

The use cases (the modules of src/use_cases) know no front end: their
files include no JSON library and nothing of the modules that show results
(results) or take the user's input (cli, runners, mcp), whatever their
CMakeLists.txt declares. A front end (the modules of src/front_ends, and
every module of the desktop program) reaches the comparison only through
the use cases: none of its files includes the comparison's pipeline. And the
desktop program's window and its features reach the outputs only through
the use cases too: no file of a module of the window tier or of the
features tier includes a module of the outputs tier.

The default author is applied in one place, beside the comparison's
options: no file of a use case, of a front end or of the desktop program
names kDefaultChangeAuthor or builds CompareOptions with an author written
in, except the command line's definition (DECLARED_DEFAULTS), whose parsed
records hold the default its help shows. Comments do not count.

A document's kind is read once per comparison, by its plan: no file of a
use case, of a front end or of the desktop program reads a package's kind
itself (document_kind_of_file, main_part, locate_main_part), except the
comparison's plan (KIND_READERS). Comments and texts do not count.

With --layers, prints the modules layer by layer, lowest first. With a
folder as the first argument, checks the tree there instead of this one.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z][^>]*)>', re.M)

# The core's tiers, lowest first: the folders under src/.
CORE_TIERS = ['support', 'office', 'document', 'engine', 'records', 'comparison', 'outputs', 'use_cases',
              'front_ends']
# The desktop program's tiers, lowest first: the folders under ui/. The
# lists of modules (named as in the lists of dependencies) serve only a tree
# of the older layout whose modules lie directly in ui/src/.
DESKTOP_TIERS = [
    ('kit', ['kit', 'ipc', 'prefs', 'style', 'install']),
    ('window', ['compare_window', 'compare_job', 'panel', 'page_text', 'page_panel', 'exports', 'project_issues',
                'comment_stores', 'window_views']),
    ('features', ['issues_pane', 'project_pane', 'ui/review', 'ui/turn', 'memo', 'earlier', 'documents_report',
                  'text_review', 'browser']),
    ('app', ['app']),
    ('desktop', ['desktop']),
]
# The tier whose modules never include one another.
FEATURES = 'features'
# The tier of the window's state and its shared roads, which, like the
# features, writes no output but through the use cases.
WINDOW = 'window'
# The files of the app tier's module (assembly; app in a tree of the older
# layout), by name without extension, which puts the window
# together and holds nothing else: the root view built from the window's
# views and the features' views, the root's action handlers, the window's
# start, and the roads between the features. A view of the window lies in
# the window tier, a feature's view in its feature.
APP = 'app'
APP_FILES = ['root_widget', 'root_view', 'window_start', 'feature_roads']
APP_TIER = 'app'
# Where the modules' CMakeLists.txt lie under src/ and ui/: in the tier
# folders, or (the older layout) directly in src/ and ui/src/.
MODULE_LISTS = ('*/CMakeLists.txt', '*/*/CMakeLists.txt')

# The use cases (the modules of their tier, or in a tree without tiers the
# one module of them), the modules of the front ends they never include,
# and the comparison's pipeline, which the front ends (these and the
# desktop program's modules) reach only through them.
USE_CASES = 'operations'
USE_CASE_TIER = 'use_cases'
FRONT_END_TIER = 'front_ends'
PIPELINE = 'pipeline'
FRONT_ENDS = ['results', 'cli', 'main', 'runners', 'mcp', 'mcp_catalogue']
# The tier of the comparison (the pipeline and its records), which the front
# ends reach only through the use cases, and the tier of the outputs, which
# the desktop program's window and features reach only through them too.
COMPARISON_TIER = 'comparison'
OUTPUTS_TIER = 'outputs'
# The roads that still cross a tier the wrong way, each until its step
# moves: (module, the module it includes). `--crossings` names those the
# tree no longer takes.
# The files that may name the default author: the command line's grammar,
# whose parsed records hold the default its help shows.
DECLARED_DEFAULTS = {'src/front_ends/cli/definition.cpp'}
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
DEFAULT_AUTHOR = re.compile(r'\bkDefaultChangeAuthor\b|\bCompareOptions\s*\w*\s*\{\s*"')
# The headers of a use case's own steps, kept from front ends and the window.
INTERNAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"(use_cases/compare_case/comparison_steps\.h)"', re.M)
KIND_READERS = {'src/use_cases/compare_case/plan.cpp'}
KIND_READ = re.compile(r'\b(document_kind_of_file|main_part|locate_main_part)\s*\(')
TEXT = re.compile(r'R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
CROSSINGS = set()
TAKEN = set()
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)


def declarations(folder, function, window=None, patterns=('*/CMakeLists.txt',)):
    """{name: (deps, folder path)} of the folders declaring with `function`;
    `window`, when given, gets {name: the set of WINDOW files}."""
    found = {}
    for lists in sorted(path for pattern in patterns for path in folder.glob(pattern)):
        text = re.sub(r'#.*', '', lists.read_text())
        match = re.search(function + r'\(\s*(\w+)(.*?)\)', text, re.S)
        if not match:
            continue
        words = match.group(2).split()
        deps, files, section = [], set(), None
        for word in words:
            if word in ('DEPS', 'LIBS', 'WINDOW', 'MOC', 'LIBREOFFICE'):
                section = word
            elif section == 'DEPS':
                deps.append(word)
            elif section == 'WINDOW':
                files.add(word)
        found.setdefault(match.group(1), (deps, lists.parent))
        if window is not None:
            window.setdefault(match.group(1), files)
    return found


def tiers_of(modules, core, src, ui_src):
    """{module: (tier, rank, desktop?)} for the modules that lie in a tier
    (rank 0 the lowest, every desktop tier above the core's), and the
    problems of those that lie in none."""
    desktop_order = [tier for tier, _ in DESKTOP_TIERS]
    ranks = {('core', tier): rank for rank, tier in enumerate(CORE_TIERS)}
    ranks.update({('desktop', tier): len(CORE_TIERS) + rank for rank, tier in enumerate(desktop_order)})
    in_folders = any(folder.parent not in (src, ui_src) for _, folder in modules.values())
    found, problems = {}, []
    for key, (_, folder) in sorted(modules.items()):
        side, base = ('core', src) if key in core else ('desktop', ui_src)
        if in_folders:
            tier = folder.parent.name if folder.parent.parent == base else None
        elif side == 'desktop':
            tier = next((tier for tier, names in DESKTOP_TIERS if key in names), None)
        else:
            continue
        if (side, tier) in ranks:
            found[key] = (tier, ranks[side, tier], side == 'desktop')
        else:
            table = 'CORE_TIERS' if side == 'core' else 'DESKTOP_TIERS'
            program = 'core' if side == 'core' else 'desktop program'
            problems.append(f'{folder.relative_to(ROOT)}: module {key} lies in no tier of the {program} '
                            f'({table} in scripts/check_modules.py)')
    return found, problems


def tier_refusal(name, module, tiers):
    """Why the module `name` may not include `module`, or None."""
    if module == name:
        return None
    if (name, module) in CROSSINGS:
        TAKEN.add((name, module))
        return None
    mine, theirs = tiers.get(name), tiers.get(module)
    if mine is None or theirs is None:
        return None
    if theirs[1] > mine[1]:
        above = ' of the desktop program, above the whole core' if theirs[2] and not mine[2] else ''
        return f'{name} of the {mine[0]} tier includes no module of the higher {theirs[0]} tier{above}'
    if mine[2] and theirs[2] and mine[0] == theirs[0] == FEATURES:
        return f'{name} and {module} are both features, which never include one another'
    return None


class Names:
    """The module an include names, from the including file's side."""

    def __init__(self, core, desktop, ui_roots, folders=None, src=None):
        self.core = set(core)
        self.desktop = desktop  # folder name -> module name
        self.ui_roots = ui_roots
        # With one include root per tree (src/ for the core, the repository
        # for the desktop program's "ui/..."), an include names the module
        # whose folder holds the file: {folder: module}.
        self.folders = folders
        self.src = src

    def path_of(self, include):
        """The file an include names, with one include root per tree."""
        return (ROOT if include.startswith('ui/') else self.src) / include

    def module_of(self, include, desktop_side):
        if self.folders is not None:
            return self.folders.get(self.path_of(include).parent)
        top = include.split('/')[0]
        if top in self.desktop and (top not in self.core or (desktop_side and any(
                (root / include).exists() for root in self.ui_roots))):
            return self.desktop[top]
        if top in self.core:
            return top
        return None


def check_folder(what, name, deps, folder, modules, tests_root, names, desktop_side, tiers):
    problems = []
    # A module may use its own headers; a test program only what it declares.
    allowed = set(deps) | ({name} if tests_root is None else set())
    used = set()
    paths = [p for p in sorted(folder.rglob('*')) if p.suffix in ('.h', '.cpp') and 'fixtures' not in p.parts]
    scanned = set(paths)
    while paths:
        path = paths.pop(0)
        for include in INCLUDE.findall(path.read_text(errors='replace')):
            top = include.split('/')[0]
            if '/' not in include:
                continue
            # A test's helper never hides a header of the trees (the tests'
            # root comes first).
            if names.folders is not None and tests_root and names.path_of(include).is_file() and any(
                    (root / include).is_file() for root in (tests_root, tests_root.parent)):
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}", which a helper under tests/ '
                                f'hides from {names.path_of(include).relative_to(ROOT)}')
                continue
            # A test's own helpers live beside it under tests/.
            if tests_root and (tests_root / include).exists() and top == folder.name:
                continue
            # The desktop program's tests share the helpers of tests/support too.
            support_root = tests_root if tests_root and (tests_root / 'support').is_dir() else (
                tests_root.parent if tests_root else None)
            # With one include root per tree, "view/helpers.h" of a test is
            # the helper of the test program tests/view, which stands for the
            # module it tests.
            if names.folders is not None and tests_root and top != 'support' and any(
                    (root / include).is_file() for root in (tests_root, support_root)):
                used.add(next((key for key in modules if key.split('/')[-1] == top), top))
                continue
            if tests_root and top == 'support' and (support_root / include).exists():
                helper = support_root / include
                if helper not in scanned:
                    scanned.add(helper)
                    paths.append(helper)
                continue
            module = names.module_of(include, desktop_side)
            if module not in modules:
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}", which is no module')
                continue
            used.add(module)
            if tests_root is None and (refusal := tier_refusal(name, module, tiers)):
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}" of {module}, but {refusal}')
            if module not in allowed:
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}", '
                                f'but {what} {name} does not declare {module} in its DEPS')
    for dep in deps:
        if dep not in modules:
            problems.append(f'{what} {name} declares {dep}, which is no module')
        elif dep not in used:
            problems.append(f'{what} {name} declares {dep} but includes nothing of it')
    return problems


def qt_chain(path, ui_roots, seen):
    """The chain of desktop headers from `path` to a Qt header it includes, or None."""
    text = path.read_text(errors='replace')
    qt = QT_INCLUDE.search(text)
    if qt:
        return [path, f'<{qt.group(1)}>']
    for include in INCLUDE.findall(text):
        header = next((root / include for root in ui_roots if (root / include).is_file()), None)
        if '/' in include and header and header not in seen:
            seen.add(header)
            chain = qt_chain(header, ui_roots, seen)
            if chain:
                return [path] + chain
    return None


def check_toolkit_free(name, folder, window, ui_roots):
    """The sources of the program's part include no Qt header, through the
    desktop program's headers either."""
    problems = []
    for source in sorted(folder.glob('*.cpp')):
        if source.name in window:
            continue
        chain = qt_chain(source, ui_roots, set())
        if chain:
            steps = ' -> '.join(str(step.relative_to(ROOT)) if isinstance(step, Path) else step for step in chain)
            problems.append(f'{source.relative_to(ROOT)}: a toolkit-free file of module {name} includes Qt: {steps}')
    return problems


def file_cycles(name, folder, names):
    """Cycles of the module's files including each other, a header and its
    source as one: the first cycle found in each strongly connected group."""
    units = {}
    for path in sorted(folder.glob('*')):
        if path.suffix in ('.h', '.cpp'):
            units.setdefault(path.stem, []).append(path)
    edges = {unit: set() for unit in units}
    for unit, paths in units.items():
        for path in paths:
            for include in INCLUDE.findall(path.read_text(errors='replace')):
                parts = include.split('/')
                if names.folders is not None:
                    own = names.path_of(include)
                    if own.parent != folder or not own.is_file():
                        continue
                    other = own.stem
                elif len(parts) == 2 and parts[0] == folder.name and (folder / parts[1]).is_file():
                    other = Path(parts[1]).stem
                else:
                    continue
                if True:
                    if other != unit:
                        edges[unit].add(other)
    # Tarjan's strongly connected components, without recursion.
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, successors = work[-1]
            advanced = False
            for other in successors:
                if other not in index:
                    index[other] = low[other] = len(index)
                    stack.append(other)
                    on_stack.add(other)
                    work.append((other, iter(sorted(edges[other]))))
                    advanced = True
                    break
                if other in on_stack:
                    low[unit] = min(low[unit], index[other])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[unit])
            if low[unit] == index[unit]:
                group = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.add(member)
                    if member == unit:
                        break
                if len(group) > 1:
                    groups.append(group)
    problems = []
    for group in sorted(groups, key=min):
        # A shortest way back to the group's first file, through the group.
        first = min(group)
        paths = {first: [first]}
        queue = [first]
        cycle = None
        while queue and not cycle:
            unit = queue.pop(0)
            for other in sorted(edges[unit] & group):
                if other == first:
                    cycle = paths[unit] + [first]
                    break
                if other not in paths:
                    paths[other] = paths[unit] + [other]
                    queue.append(other)
        others = sorted(group - set(cycle))
        problems.append(f'{folder.relative_to(ROOT)}: files of module {name} include each other in a cycle: '
                        + ' -> '.join(cycle) + (f' (and through it {", ".join(others)})' if others else ''))
    return problems


def check_composition(folder):
    """The app module's files are only those APP_FILES names."""
    return [f'{path.relative_to(ROOT)}: app only puts the window together, and {path.stem} is none of its files '
            '(APP_FILES in scripts/check_modules.py): a view of the window lies in the window tier, a feature\'s in '
            'its feature'
            for path in sorted(folder.rglob('*')) if path.suffix in ('.h', '.cpp') and path.stem not in APP_FILES]


def check_twice(base, function):
    """No two folders declare one module (in two tiers, say)."""
    seen, problems = {}, []
    for lists in sorted(path for pattern in MODULE_LISTS for path in base.glob(pattern)):
        match = re.search(function + r'\(\s*(\w+)', re.sub(r'#.*', '', lists.read_text()))
        if not match:
            continue
        if match.group(1) in seen:
            problems.append(f'{lists.parent.relative_to(ROOT)}: declares module {match.group(1)}, which '
                            f'{seen[match.group(1)].relative_to(ROOT)} declares too')
        else:
            seen[match.group(1)] = lists.parent
    return problems


def check_shadowing(name, ui_folder, core_folder):
    """A desktop module named like a core module holds no header the core's has."""
    return [f'{header.relative_to(ROOT)}: hides {(core_folder / header.name).relative_to(ROOT)} '
            f'from the desktop program\'s files; module {name} needs another file name'
            for header in sorted(ui_folder.glob('*.h')) if (core_folder / header.name).is_file()]


def layers_of(modules):
    """Modules grouped by the length of their longest chain of dependencies,
    or None and a cycle when there is one."""
    level, state = {}, {}

    def visit(name, path):
        if state.get(name) == 'done':
            return None
        if state.get(name) == 'active':
            return path[path.index(name):] + [name]
        state[name] = 'active'
        depth = 0
        for dep in modules[name][0]:
            if dep not in modules:
                continue
            cycle = visit(dep, path + [name])
            if cycle:
                return cycle
            depth = max(depth, level[dep] + 1)
        level[name] = depth
        state[name] = 'done'
        return None

    for name in sorted(modules):
        cycle = visit(name, [])
        if cycle:
            return None, cycle
    layers = {}
    for name, depth in level.items():
        layers.setdefault(depth, []).append(name)
    return [sorted(layers[d]) for d in sorted(layers)], None


def check_use_cases(folder, names):
    """The use cases include neither the JSON library nor a front end."""
    problems = []
    for path in sorted(folder.rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        text = path.read_text(errors='replace')
        where = path.relative_to(ROOT)
        for include in SYSTEM_INCLUDE.findall(text):
            if include.startswith('nlohmann/'):
                problems.append(f'{where}: includes <{include}>, but a use case leaves its JSON to results')
        for include in INCLUDE.findall(text):
            if names.module_of(include, False) in FRONT_ENDS:
                problems.append(f'{where}: includes "{include}", but a use case knows no front end')
    return problems


def check_front_end(name, folder, names, tiers, desktop_side, tier_name):
    """A front end reaches the comparison through its use case, and the
    window and a feature of the desktop program (`tier_name` the tier of a
    desktop module, else None) the outputs too."""
    who = {FEATURES: 'a feature', WINDOW: 'the window'}.get(tier_name)
    problems = []
    for path in sorted(folder.rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        for include in INCLUDE.findall(path.read_text(errors='replace')):
            module = names.module_of(include, desktop_side)
            tier = tiers.get(module, (None, 0, False))
            if module == PIPELINE or (tier[0] == COMPARISON_TIER and not tier[2]):
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}", but a front end compares '
                                'through the use case')
            elif who and tier[0] == OUTPUTS_TIER and not tier[2] and (name, module) in CROSSINGS:
                TAKEN.add((name, module))
            elif who and tier[0] == OUTPUTS_TIER and not tier[2]:
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}" of {module}, but {who} '
                                'reaches the outputs through their use cases')
    return problems


def check_decisions(folder):
    """A use case, front end or desktop module leaves the default author to
    the comparison's options and a document's kind to the comparison's
    plan."""
    problems = []
    for path in sorted(folder.rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        where = path.relative_to(ROOT)
        code = COMMENT.sub('', path.read_text(errors='replace'))
        if where.as_posix() not in DECLARED_DEFAULTS and DEFAULT_AUTHOR.search(code):
            problems.append(f'{where}: applies the default author itself, but compare_options applies it')
        if where.as_posix() not in KIND_READERS:
            read = KIND_READ.search(TEXT.sub('""', code))
            if read:
                problems.append(f'{where}: calls {read.group(1)}, but a use case or front end takes a document\'s '
                                'kind from the comparison\'s plan')
    return problems


def check_faces(folder):
    """A front end or desktop module reaches a use case through its face,
    never through the steps the use case keeps for itself."""
    problems = []
    for path in sorted(folder.rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        for header in INTERNAL_INCLUDE.findall(path.read_text(errors='replace')):
            problems.append(f'{path.relative_to(ROOT)}: includes "{header}", but a front end takes a comparison '
                            'from compare_case.h')
    return problems


def check_readme(layers, readme):
    """The README's module map names every module once, at its layer."""
    if not readme.exists():
        return []
    listed = {}
    for number, name in re.findall(r'^(\d+)\. `([\w/]+)`:', readme.read_text(), re.M):
        if name in listed:
            return [f'README.md lists module {name} twice']
        listed[name] = int(number)
    problems = []
    for depth, names in enumerate(layers):
        for name in names:
            if name not in listed:
                problems.append(f'README.md: the module map lacks {name} (layer {depth})')
            elif listed[name] != depth:
                problems.append(f'README.md: the module map puts {name} at layer {listed[name]}, not {depth}')
    known = {name for names in layers for name in names}
    problems += [f'README.md: the module map lists {name}, which is no module' for name in listed if name not in known]
    return problems


def main():
    global ROOT
    if len(sys.argv) > 1 and not sys.argv[1].startswith('--'):
        ROOT = Path(sys.argv[1]).resolve()
    src = ROOT / 'src'
    tests = ROOT / 'tests'
    # The desktop program's modules lie in ui/<tier>/ (one include root per
    # tree), or in ui/src/ before that.
    full_paths = not (ROOT / 'ui' / 'src').is_dir()
    ui_src = ROOT / 'ui' if full_paths else ROOT / 'ui' / 'src'
    problems = []
    modules = declarations(src, 'vantorel_module', patterns=MODULE_LISTS)
    core = set(modules)
    window = {}
    desktop = {}
    for name, declared in declarations(ui_src, 'vantorel_ui_module', window, MODULE_LISTS).items():
        key = 'ui/' + name if name in core else name
        desktop[name] = key
        modules[key] = declared
        # With one include root per tree no header can hide another.
        if key != name and not full_paths:
            problems += check_shadowing(key, declared[1], modules[name][1])
    problems += check_twice(src, 'vantorel_module') + check_twice(ui_src, 'vantorel_ui_module')
    tiers, unplaced = tiers_of(modules, core, src, ui_src)
    problems += unplaced
    # One include root per tree; in the older layouts each tier folder is
    # one, or without them ui/src.
    if full_paths:
        ui_roots = [ROOT]
        names = Names(core, desktop, ui_roots, {folder: key for key, (_, folder) in modules.items()}, src)
    else:
        ui_roots = sorted({folder.parent for key, (_, folder) in modules.items() if key not in core})
        names = Names(core, desktop, ui_roots)
    for key, (deps, folder) in sorted(modules.items()):
        name = key.split('/')[-1]
        if folder.name != name:
            problems.append(f'{folder.relative_to(ROOT)}: declares module {name}; the folder must bear its name')
        if folder.name == folder.parent.name:
            problems.append(f'{folder.relative_to(ROOT)}: module {name} is named like its tier; a folder never '
                            'doubles its parent')
        problems += check_folder('module', key, deps, folder, modules, None, names, key not in core, tiers)
        tier = tiers.get(key, (None,))[0]
        if key == USE_CASES or tier == USE_CASE_TIER:
            problems += check_use_cases(folder, names)
        if key == USE_CASES or tier in (USE_CASE_TIER, FRONT_END_TIER) or key in FRONT_ENDS or key not in core:
            problems += check_decisions(folder)
        if key in FRONT_ENDS or tier == FRONT_END_TIER or key not in core:
            problems += check_front_end(key, folder, names, tiers, key not in core,
                                        tier if key not in core else None)
            problems += check_faces(folder)
    for name, key in sorted(desktop.items()):
        folder = modules[key][1]
        problems += check_toolkit_free(key, folder, window[name], ui_roots)
        problems += file_cycles(key, folder, names)
        if key == APP or tiers.get(key, (None,))[0] == APP_TIER:
            problems += check_composition(folder)
    for name, (deps, folder) in sorted(declarations(tests, 'vantorel_test').items()):
        problems += check_folder('test', name, deps, folder, modules, tests, names, False, tiers)
    for name, (deps, folder) in sorted(declarations(tests / 'ui', 'vantorel_ui_test').items()):
        problems += check_folder('test', 'ui_' + name, deps, folder, modules, tests / 'ui', names, True, tiers)
    layers, cycle = layers_of(modules)
    if cycle:
        problems.append('dependency cycle: ' + ' -> '.join(cycle))
    else:
        problems += check_readme(layers, ROOT / 'README.md')
    for problem in problems:
        print(problem)
    if problems:
        return 1
    if '--crossings' in sys.argv:
        for name, module in sorted(CROSSINGS - TAKEN):
            print(f'{name} no longer includes {module}: the crossing can go from CROSSINGS')
    if '--layers' in sys.argv:
        for depth, names in enumerate(layers):
            print(f'{depth}: {" ".join(names)}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
