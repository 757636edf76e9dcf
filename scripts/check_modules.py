#!/usr/bin/env python3
"""Checks the module layering of src/, ui/src/ and tests/.

Every folder under src/ is a module declared by vantorel_module(name DEPS ...)
in its CMakeLists.txt, and every folder under ui/src/ one of the desktop
program declared by vantorel_ui_module(name DEPS ...); the two trees share one
set of names. Every folder under tests/ is a test program declared by
vantorel_test(name DEPS ...), and every folder under tests/ui/ one declared by
vantorel_ui_test(name DEPS ...). A file may include headers of its own module and
of the modules its folder declares, nothing else; every declared module must
be included somewhere in the folder; and the modules must form no cycle.
Helpers several test programs share live in tests/support/ (no program of
its own), for the desktop program's tests too; a test that includes one
answers for that helper's includes too.

With --layers, prints the modules layer by layer, lowest first.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def declarations(folder, function):
    """{name: (deps, folder path)} of the folders declaring with `function`."""
    found = {}
    for lists in sorted(folder.glob('*/CMakeLists.txt')):
        text = re.sub(r'#.*', '', lists.read_text())
        match = re.search(function + r'\(\s*(\w+)(.*?)\)', text, re.S)
        if not match:
            continue
        words = match.group(2).split()
        deps, section = [], None
        for word in words:
            if word in ('DEPS', 'LIBS', 'WINDOW', 'LIBREOFFICE'):
                section = word
            elif section == 'DEPS':
                deps.append(word)
        found[match.group(1)] = (deps, lists.parent)
    return found


def check_folder(what, name, deps, folder, modules, tests_root):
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
            # A test's own helpers live beside it under tests/.
            if tests_root and (tests_root / include).exists() and top == folder.name:
                continue
            # The desktop program's tests share the helpers of tests/support too.
            support_root = tests_root if tests_root and (tests_root / 'support').is_dir() else (
                tests_root.parent if tests_root else None)
            if tests_root and top == 'support' and (support_root / include).exists():
                helper = support_root / include
                if helper not in scanned:
                    scanned.add(helper)
                    paths.append(helper)
                continue
            if top not in modules:
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}", which is no module')
                continue
            used.add(top)
            if top not in allowed:
                problems.append(f'{path.relative_to(ROOT)}: includes "{include}", '
                                f'but {what} {name} does not declare {top} in its DEPS')
    for dep in deps:
        if dep not in modules:
            problems.append(f'{what} {name} declares {dep}, which is no module')
        elif dep not in used:
            problems.append(f'{what} {name} declares {dep} but includes nothing of it')
    return problems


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


def check_readme(layers, readme):
    """The README's module map names every module once, at its layer."""
    if not readme.exists():
        return []
    listed = {}
    for number, name in re.findall(r'^(\d+)\. `(\w+)`:', readme.read_text(), re.M):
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
    src = ROOT / 'src'
    tests = ROOT / 'tests'
    if len(sys.argv) > 1 and sys.argv[1] != '--layers':
        src = Path(sys.argv[1]) / 'src'
        tests = Path(sys.argv[1]) / 'tests'
    modules = declarations(src, 'vantorel_module')
    problems = []
    for name, declared in declarations(src.parent / 'ui' / 'src', 'vantorel_ui_module').items():
        if name in modules:
            problems.append(f'{declared[1].relative_to(ROOT)}: module {name} is also a module of src/')
        modules[name] = declared
    for name, (deps, folder) in sorted(modules.items()):
        if folder.name != name:
            problems.append(f'{folder.relative_to(ROOT)}: declares module {name}; the folder must bear its name')
        problems += check_folder('module', name, deps, folder, modules, None)
    for name, (deps, folder) in sorted(declarations(tests, 'vantorel_test').items()):
        problems += check_folder('test', name, deps, folder, modules, tests)
    for name, (deps, folder) in sorted(declarations(tests / 'ui', 'vantorel_ui_test').items()):
        problems += check_folder('test', 'ui_' + name, deps, folder, modules, tests / 'ui')
    layers, cycle = layers_of(modules)
    if cycle:
        problems.append('dependency cycle: ' + ' -> '.join(cycle))
    else:
        problems += check_readme(layers, src.parent / 'README.md')
    for problem in problems:
        print(problem)
    if problems:
        return 1
    if '--layers' in sys.argv:
        for depth, names in enumerate(layers):
            print(f'{depth}: {" ".join(names)}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
