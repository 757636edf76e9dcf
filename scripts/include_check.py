#!/usr/bin/env python3
"""Checks that every source file compiles on its own: a file that uses a
header it does not include fails here, even where the build's unity batches
hide it behind an earlier file of its batch.

    include_check.py BUILD_DIR [--batched BATCHED_DIR] [--jobs N] [--compiler clang++-19]

BUILD_DIR is configured without unity batches (-DVANTOREL_UNITY_BUILD=OFF
-DVANTOREL_UNITY_TESTS=OFF); nothing in it needs to be built. Each source
file under the source tree that its compile_commands.json lists is compiled
with the compiler's syntax-only pass (no code is made).

Parsing the standard library, fmt, nlohmann-json and Qt is most of the
work, so each file is given a precompiled header of those of them that it
includes anyway, wherever it includes them (its own dependency list says
which). A precompiled header therefore declares nothing that the file would
not see compiled alone, and the check stays a check of what each file
includes. Measured on six library and desktop files, this pass took 16.3 s
of CPU against 27.2 s for GCC's syntax-only pass (which is 83% of a
ThreadSanitizer compile of the same files).

BATCHED_DIR, a configured build with unity batches that is built in the
same run, already compiles some files on their own: the first file of each
batch (nothing comes before it in its batch) and any file outside a batch.
Those are left to that build's compiler.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parent.parent

# The headers a precompiled header may hold, in tiers: a file gets the
# standard library's tier if every header of it is among its own
# dependencies, and each further tier whose headers are too.
STD_HEADERS = [
    'type_traits', 'concepts', 'compare', 'cstddef', 'cstdint', 'cstdio', 'cstdlib', 'cstring', 'cctype', 'cerrno',
    'climits', 'clocale', 'cwchar', 'cwctype', 'ctime', 'new', 'typeinfo', 'exception', 'initializer_list', 'limits',
    'utility', 'tuple', 'bit', 'numbers', 'ratio', 'iosfwd', 'string_view', 'string', 'vector', 'array', 'memory',
    'functional', 'optional', 'expected', 'system_error', 'stdexcept', 'unordered_map', 'ios', 'istream', 'ostream',
    'streambuf', 'sstream', 'iomanip', 'locale', 'codecvt', 'filesystem',
]
TIERS = [
    ('std', [f'<{h}>' for h in STD_HEADERS]),
    ('fmt', ['<fmt/format.h>']),
    ('json', ['<nlohmann/json.hpp>']),
]
QT_TIER = ('qt', ['<QtCore/QObject>', '<QtCore/QString>', '<QtGui/QColor>', '<QtGui/QFont>', '<QtGui/QPainter>',
                  '<QtWidgets/QWidget>'])


def compile_arguments(entry):
    """The entry's compiler arguments without the compiler, its output, its
    source and what only code generation or GCC takes."""
    args = entry['arguments'][1:] if 'arguments' in entry else shlex.split(entry['command'])[1:]
    kept = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if a in ('-c', entry['file']) or a.startswith(('-O', '-g', '-W', '-fsanitize', '-fno-sanitize')):
            continue
        if a in ('-fno-omit-frame-pointer', '-MD', '-MMD'):
            continue
        kept.append(a)
    return kept


def pch_key_arguments(args):
    """The arguments a precompiled header must share with the file that uses
    it: the language, code model and macros, not the search paths (the
    headers it holds are the system's) nor the tests' own fixture paths."""
    kept = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ('-isystem', '-I', '-iquote'):
            skip = True
            continue
        if a.startswith(('-I', '-isystem', '-iquote', '-DVANTOREL_')):
            continue
        kept.append(a)
    return kept


def run(command, cwd=None):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True)


def dependencies(compiler, args, source, cwd):
    result = run([compiler, *args, '-M', '-w', source], cwd)
    if result.returncode != 0:
        return None, result.stderr
    text = result.stdout.replace('\\\n', ' ')
    names = text.split(':', 1)[1].split() if ':' in text else []
    return {os.path.realpath(os.path.join(cwd, n)) for n in names}, ''


class Headers:
    """Where each tier's headers are found, and the precompiled headers
    made so far (one per tier and set of key arguments)."""

    def __init__(self, compiler, folder):
        self.compiler = compiler
        self.folder = Path(folder)
        self.lock = threading.Lock()
        self.paths = {}
        self.made = {}

    def tier_paths(self, name, includes, args, cwd):
        with self.lock:
            if name in self.paths:
                return self.paths[name]
        probe = self.folder / f'probe-{name}.cpp'
        probe.write_text(''.join(f'#include {h}\n' for h in includes))
        result = run([self.compiler, *args, '-M', '-w', str(probe)], cwd)
        paths = None
        if result.returncode == 0:
            # The first dependency after the probe itself is the header it
            # names, then what that header includes: find each named header
            # by the end of its path.
            deps = result.stdout.replace('\\\n', ' ').split(':', 1)[1].split()[1:]
            deps = [os.path.realpath(os.path.join(cwd, d)) for d in deps]
            paths = []
            for h in includes:
                tail = '/' + h.strip('<>')
                found = next((d for d in deps if d.endswith(tail)), None)
                if found is None:
                    paths = None
                    break
                paths.append(found)
        with self.lock:
            self.paths[name] = paths
        return paths

    def tiers_for(self, deps, args, cwd):
        """The standard library's tier if the file includes all of it, with
        each further tier whose headers the file includes too."""
        chosen = []
        for name, includes in TIERS + [QT_TIER]:
            paths = self.tier_paths(name, includes, args, cwd)
            if paths is not None and all(p in deps for p in paths):
                chosen.append((name, includes))
            elif name == 'std':
                break
        return chosen

    def pch(self, chosen, args, cwd):
        """The precompiled header of the chosen tiers for these arguments,
        made on first use; None where it cannot be made (the file is then
        compiled without one)."""
        key_args = pch_key_arguments(args)
        key = hashlib.sha256(('\0'.join(key_args) + '\0' + '+'.join(n for n, _ in chosen)).encode()).hexdigest()[:16]
        with self.lock:
            slot = self.made.setdefault(key, {'lock': threading.Lock(), 'path': None, 'tried': False})
        with slot['lock']:
            if not slot['tried']:
                slot['tried'] = True
                header = self.folder / f'{key}.h'
                header.write_text(''.join(f'#include {h}\n' for _, includes in chosen for h in includes))
                out = self.folder / f'{key}.pch'
                # Made without the tests' fixture paths, which differ from
                # one test program to the next and which it does not use.
                pch_args = [a for a in args if not a.startswith('-DVANTOREL_')]
                result = run([self.compiler, *pch_args, '-w', '-x', 'c++-header', str(header), '-o', str(out)], cwd)
                if result.returncode == 0:
                    slot['path'] = str(out)
            return slot['path']


def check(entry, compiler, headers):
    source = entry['file']
    cwd = entry['directory']
    args = compile_arguments(entry)
    deps, error = dependencies(compiler, args, source, cwd)
    if deps is None:
        return source, error
    chosen = headers.tiers_for(deps, args, cwd)
    command = [compiler, *args]
    if chosen:
        pch = headers.pch(chosen, args, cwd)
        if pch:
            command += ['-include-pch', pch]
    result = run([*command, '-fsyntax-only', '-w', '-ferror-limit=10', source], cwd)
    return source, result.stderr if result.returncode != 0 else ''


def compiled_alone(batched_dir):
    """The source files that the build in batched_dir compiles with nothing
    of another file before them: each batch's first file, where the batch
    holds only its includes, and the files of its compile database that are
    not batches. None where the build is not configured."""
    database = Path(batched_dir) / 'compile_commands.json'
    try:
        entries = json.loads(database.read_text())
    except (OSError, ValueError):
        return None
    alone = set()
    for entry in entries:
        source = os.path.realpath(os.path.join(entry['directory'], entry['file']))
        if '/Unity/' not in source:
            alone.add(source)
            continue
        try:
            lines = Path(source).read_text().splitlines()
        except OSError:
            continue
        for line in lines:
            line = line.strip()
            if not line or (line.startswith('/*') and line.endswith('*/')):
                continue
            # Anything before the first include (code that CMake is asked to
            # put there) leaves the batch's first file unchecked.
            if line.startswith('#include "') and line.endswith('"'):
                alone.add(os.path.realpath(line[len('#include "'):-1]))
            break
    return alone


def main():
    parser = argparse.ArgumentParser(description='Compiles every source file on its own, syntax only.')
    parser.add_argument('build_dir')
    parser.add_argument('--batched', help='a configured build with unity batches, built in the same run')
    parser.add_argument('--jobs', type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument('--compiler', default='clang++-19')
    options = parser.parse_args()

    database = Path(options.build_dir) / 'compile_commands.json'
    try:
        entries = json.loads(database.read_text())
    except (OSError, ValueError) as e:
        print(f'include check: cannot read {database}: {e}', file=sys.stderr)
        return 1
    build = os.path.realpath(options.build_dir)
    alone = set()
    if options.batched:
        alone = compiled_alone(options.batched)
        if alone is None:
            print(f'include check: {options.batched} is not a configured build', file=sys.stderr)
            return 1
    seen = set()
    chosen = []
    skipped = 0
    for entry in entries:
        source = os.path.realpath(os.path.join(entry['directory'], entry['file']))
        if not source.startswith(str(SOURCE_DIR) + os.sep) or source.startswith(build + os.sep):
            continue
        if '/Unity/' in source or source in seen or not source.endswith(('.cpp', '.cc', '.c')):
            continue
        # The test programs are left in their batches: what they include
        # is theirs, and the libraries and programs are what users build.
        if Path(source).relative_to(SOURCE_DIR).parts[0] in ('tests', 'bench', 'fuzz'):
            continue
        seen.add(source)
        if source in alone:
            skipped += 1
            continue
        chosen.append(dict(entry, file=source))
    if not chosen and not skipped:
        print(f'include check: {database} lists no source file of this tree', file=sys.stderr)
        return 1

    failures = []
    with tempfile.TemporaryDirectory(prefix='include-check-') as folder:
        headers = Headers(options.compiler, folder)
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            for source, error in pool.map(lambda e: check(e, options.compiler, headers), chosen):
                if error:
                    failures.append((source, error))
    for source, error in failures:
        print(f'--- {os.path.relpath(source, SOURCE_DIR)} does not compile on its own:', file=sys.stderr)
        print(error.rstrip(), file=sys.stderr)
    passed_over = f' ({skipped} more compiled on their own by {options.batched})' if options.batched else ''
    print(f'include check: {len(chosen)} files{passed_over}, {len(failures)} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
