"""What the module check's tests share: a small tree written to a scratch
folder and checked there, and a table of cases, each a tree changed from a
base and the problems it must give (each a list of parts of one line)."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / 'scripts' / 'check_modules.py'


def check(tree):
    """The check's status and lines of output on the tree {path: text}."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in tree.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text + '\n')
        (Path(root) / 'tests').mkdir(exist_ok=True)
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


def check_cases(test, base_tree, cases):
    """Each case of (what, changes, expected) on the base tree, as a subtest."""
    for what, changes, expected in cases:
        with test.subTest(what):
            status, lines = check({**base_tree, **changes})
            test.assertEqual(status, 1 if expected else 0, lines)
            test.assertEqual(len(lines), len(expected), lines)
            for parts in expected:
                test.assertTrue(any(all(part in line for part in parts) for line in lines), (parts, lines))
