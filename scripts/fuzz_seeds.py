#!/usr/bin/env python3
"""Builds the seed corpus of every fuzz target from the committed fixtures.

    scripts/fuzz_seeds.py [OUT]     (default: build-fuzz/seeds)

writes OUT/<target>/<sha1> files, one per distinct input:
  fuzz_read_package      every .docx and .pptx under tests/ and examples/,
                         and each of them reduced to its small parts (the
                         structure of a real package at a size the fuzzer
                         mutates quickly), deflated and stored
  fuzz_parse_xml         every .xml file under tests/*/fixtures, and every
                         XML part (.xml, .rels) of those packages
  fuzz_compare_document  word/document.xml of every .docx
  fuzz_comment_file,     the raw string literals of the tests of each
  fuzz_review_file,      reader (the records the tests feed it, good and bad)
  fuzz_project_file,
  fuzz_issues_file
  fuzz_mcp_line          each line of the raw string literals of the MCP tests
  fuzz_command_line      the argument lists of the command-line tests, joined
                         with NUL bytes as the target splits them
Nothing is copied into the repository: the corpus is rebuilt from the
fixtures whenever they change.
"""

import hashlib
import io
import re
import sys
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Tests whose raw string literals are records of each reader.
RECORD_TESTS = {
    'fuzz_comment_file': ['tests/text_comments/*.cpp', 'tests/comment_store/store_test.cpp',
                          'tests/main/comments_test.cpp'],
    'fuzz_review_file': ['tests/review/*.cpp'],
    'fuzz_project_file': ['tests/project/*.cpp', 'tests/main/project_test.cpp'],
    'fuzz_issues_file': ['tests/issues/*.cpp'],
    'fuzz_mcp_line': ['tests/mcp/*.cpp', 'tests/main/mcp_loop_test.cpp'],
}

RAW_STRING = re.compile(r'R"([^(\s]*)\((.*?)\)\1"', re.S)
STRING = r'"(?:[^"\\\n]|\\.)*"'
# {"compare", "a.docx", ...}: a braced list of string literals only.
ARG_LIST = re.compile(r'\{\s*(' + STRING + r'(?:\s*,\s*' + STRING + r')*)\s*\}')


def c_string(literal):
    """The bytes of a C++ string literal (the escapes the tests use)."""
    body = literal[1:-1]
    out = bytearray()
    i = 0
    simple = {'n': 10, 't': 9, 'r': 13, '0': 0, '\\': 92, '"': 34, "'": 39}
    while i < len(body):
        ch = body[i]
        if ch != '\\':
            out += ch.encode()
            i += 1
            continue
        nxt = body[i + 1]
        if nxt == 'x':
            digits = re.match(r'[0-9a-fA-F]+', body[i + 2:]).group(0)
            out.append(int(digits, 16) & 0xFF)
            i += 2 + len(digits)
        else:
            out.append(simple.get(nxt, ord(nxt)))
            i += 2
    return bytes(out)


def packages():
    found = sorted(ROOT.glob('tests/**/*.docx')) + sorted(ROOT.glob('tests/**/*.pptx'))
    return found + sorted(ROOT.glob('examples/*.docx')) + sorted(ROOT.glob('examples/*.pptx'))


def parts(path, wanted):
    try:
        with zipfile.ZipFile(path) as archive:
            for name in archive.namelist():
                if wanted(name):
                    yield archive.read(name)
    except (zipfile.BadZipFile, OSError, NotImplementedError):
        return


def reduced(path, method):
    """The package with only its parts of at most 2 KB, in their order."""
    out = io.BytesIO()
    try:
        with zipfile.ZipFile(path) as archive, zipfile.ZipFile(out, 'w', method) as small:
            for info in archive.infolist():
                if info.file_size <= 2048:
                    fixed = zipfile.ZipInfo(info.filename, date_time=(2024, 1, 1, 0, 0, 0))
                    small.writestr(fixed, archive.read(info), compress_type=method)
    except (zipfile.BadZipFile, OSError, NotImplementedError):
        return None
    return out.getvalue()


def sources(patterns):
    for pattern in patterns:
        yield from sorted(ROOT.glob(pattern))


def seeds():
    for path in packages():
        yield 'fuzz_read_package', path.read_bytes()
        for method in (zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED):
            small = reduced(path, method)
            if small:
                yield 'fuzz_read_package', small
        for data in parts(path, lambda n: n.endswith('.xml') or n.endswith('.rels')):
            yield 'fuzz_parse_xml', data
        if path.suffix == '.docx':
            for data in parts(path, lambda n: n == 'word/document.xml'):
                yield 'fuzz_compare_document', data
    for path in sorted(ROOT.glob('tests/*/fixtures/**/*.xml')):
        yield 'fuzz_parse_xml', path.read_bytes()
    for target, patterns in RECORD_TESTS.items():
        for path in sources(patterns):
            for match in RAW_STRING.finditer(path.read_text(encoding='utf-8')):
                text = match.group(2).encode()
                if target == 'fuzz_mcp_line':
                    for line in text.split(b'\n'):
                        if line.strip():
                            yield target, line
                else:
                    yield target, text
    for path in sources(['tests/cli/*.cpp', 'tests/main/*.cpp']):
        for match in ARG_LIST.finditer(path.read_text(encoding='utf-8')):
            args = [c_string(s) for s in re.findall(STRING, match.group(1))]
            yield 'fuzz_command_line', b'\0'.join(args)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / 'build-fuzz' / 'seeds'
    counts = {}
    for target, data in seeds():
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / hashlib.sha1(data).hexdigest()
        if not path.exists():
            path.write_bytes(data)
            counts[target] = counts.get(target, 0) + 1
    for target in sorted(counts):
        print(f'{target}: {counts[target]} seeds in {out / target}')


if __name__ == '__main__':
    main()
