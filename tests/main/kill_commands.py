#!/usr/bin/env python3
"""Kills the program with SIGKILL at random moments while a command writes,
and checks that every file is then its old or its new version and loads.

    kill_commands.py PROGRAM WORKDIR SCENARIO [RUNS]

Each run starts from the same files, runs the command and sends SIGKILL
after a random delay within a little more than the command's time, so that
kills land on reading, working and writing alike. After each kill:
- every file is as before the command or as a finished command leaves it:
  a document by its parts (its archive stamps each entry with the time of
  writing), a record by its bytes, or, where a record's new bytes carry
  the time of writing, as the readers show it;
- the program's own readers of the scenario (listing commands) succeed and
  show the state before or the state after the command; where some files
  are old and others new, they must still load what they find, unless the
  scenario says that its readers always see one state or the other (a
  version's copy is hidden until the project records it);
- the next write in the folders the command writes clears the temporary
  files the killed process left there.
Leftover temporary files of interrupted writes ("*.tmp") and the lock files
a killed editor leaves beside a file ("*.lock", unlocked once it is gone)
are not the kept files and are passed over until that next write.

The delays come from a seeded generator; the seed is printed, and
VANTOREL_KILL_SEED=N repeats its delays (the machine's load still moves
where they land).
"""

import hashlib
import io
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time
import zipfile
from pathlib import Path

EXAMPLES = Path(__file__).resolve().parent.parent.parent / 'examples'
DATE = '2024-03-01T12:00:00Z'
STAMP = re.compile(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d+)?Z')
QUOTE = '14 Tallow Street'


class Scenario:
    """setup(run) prepares the files in the state folder (the working folder
    of every command); the commands are killed in turn, each from the same
    files; readers list the state; `whole` says that the readers must show
    the state before or after, never a mix; `tidy` is a command that writes
    into every folder the commands write, run after the readers."""

    def __init__(self, setup, commands, readers, whole=False, tidy=None):
        self.setup, self.commands, self.readers = setup, commands, readers
        self.whole, self.tidy = whole, tidy


def copy_examples(run):
    shutil.copy(EXAMPLES / 'original.docx', 'original.docx')
    shutil.copy(EXAMPLES / 'revised.docx', 'revised.docx')


def compare_setup(run):
    copy_examples(run)
    # The output exists before: the kill must leave it whole.
    shutil.copy(EXAMPLES / 'revised.docx', 'redline.docx')


def project_setup(run, issues=0):
    copy_examples(run)
    run('project', 'new', 'matter', '--name', 'Kill test')
    run('project', 'add-document', 'matter', 'Services Agreement')
    run('project', 'add-version', 'matter', '1', 'original.docx', '--label', 'First draft', '--date', '2024-03-01')
    for i in range(issues):
        run('project', 'add-issue', 'matter', '--topic', f'Issue {i}', '--our-position', 'As drafted')


def comments_setup(run):
    shutil.copy(EXAMPLES / 'original.docx', 'draft.docx')
    run('comments', 'add', 'draft.docx', '--quote', QUOTE, '--comments-dir', 'notes', '--author', 'Ann', 'First.')
    run('comments', 'add', 'draft.docx', '--quote', 'Kelbridge', '--comments-dir', 'notes', '--author', 'Ann',
        'Second.')


COMMENTS_LIST = ['comments', 'list', 'draft.docx', '--json', '--all', '--comments-dir', 'notes']
PROJECT_READERS = [['project', 'list', 'matter', '--json'], ['project', 'issues', 'matter', '--json']]

SCENARIOS = {
    # The reader compares the output with the original: the redline holds
    # every change tracked, the older file (a copy of the revised draft) none.
    'compare': Scenario(compare_setup,
                        [['compare', 'original.docx', 'revised.docx', '-o', 'redline.docx', '--date', DATE]],
                        [['untracked', 'original.docx', 'redline.docx', '--json']],
                        tidy=['compare', 'original.docx', 'revised.docx', '-o', 'tidy.docx']),
    # The party of the version added must never be lost: a copy that the
    # next listing took up by itself would be a version without it.
    'add-version': Scenario(project_setup,
                            [['project', 'add-version', 'matter', '1', 'revised.docx', '--label', 'Second draft',
                              '--date', '2024-03-02', '--party', 'Buyer']],
                            PROJECT_READERS, whole=True,
                            tidy=['project', 'add-version', 'matter', '1', 'original.docx', '--label', 'Tidy']),
    'add-issue': Scenario(lambda run: project_setup(run, issues=2),
                          [['project', 'add-issue', 'matter', '--topic', 'Liability cap', '--our-position',
                            'Twice the fees', '--priority', 'high']],
                          PROJECT_READERS,
                          tidy=['project', 'add-issue', 'matter', '--topic', 'Tidy', '--our-position', 'None']),
    # The comments commands that write the comment file.
    'comments': Scenario(comments_setup,
                         [['comments', 'add', 'draft.docx', '--quote', 'hosted, monitored', '--comments-dir', 'notes', '--author',
                           'Bo', '--tag', 'risk', 'Say by whom.'],
                          ['comments', 'reply', 'draft.docx', '1', 'Done.', '--resolve', '--comments-dir', 'notes',
                           '--author', 'Bo'],
                          ['comments', 'resolve', 'draft.docx', '2', '--comments-dir', 'notes', '--author', 'Bo'],
                          ['comments', 'remove', 'draft.docx', '2', '--comments-dir', 'notes']],
                         [COMMENTS_LIST],
                         tidy=['comments', 'add', 'draft.docx', '--quote', 'Kelbridge', '--comments-dir', 'notes',
                               '--author', 'Cy', 'Tidy.']),
}


def version_of(name, data):
    """What makes a file's version: a document's parts (its archive stamps
    the time of writing on every entry), any other file's bytes. An archive
    that does not read stays its bytes, which match no version."""
    if name.endswith(('.docx', '.pptx')):
        try:
            with zipfile.ZipFile(io.BytesIO(data)) as archive:
                return tuple((info.filename, archive.read(info)) for info in archive.infolist())
        except (zipfile.BadZipFile, OSError, EOFError, ValueError):
            pass
    return data


def snapshot(folder):
    files = {}
    for path in sorted(folder.rglob('*')):
        if path.is_file() and not path.name.endswith(('.tmp', '.lock')):
            name = str(path.relative_to(folder))
            files[name] = version_of(name, path.read_bytes())
    return files


def raw_files(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob('*'))
            if p.is_file() and not p.name.endswith(('.tmp', '.lock'))}


def restore(folder, files):
    shutil.rmtree(folder)
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


def main():
    program, workdir, name = os.path.abspath(sys.argv[1]), Path(sys.argv[2]).resolve(), sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    scenario = SCENARIOS[name]
    seed = int(os.environ.get('VANTOREL_KILL_SEED') or random.SystemRandom().randrange(1 << 32))
    print(f'{name}: seed {seed} (VANTOREL_KILL_SEED={seed} repeats these delays)', flush=True)
    rng = random.Random(seed)

    shutil.rmtree(workdir, ignore_errors=True)
    state = workdir / 'state'
    state.mkdir(parents=True)
    # The program keeps nothing outside the working folder.
    env = {k: v for k, v in os.environ.items() if k not in ('APPDATA', 'LOCALAPPDATA')}
    env.update(HOME=str(workdir / 'home'), XDG_DATA_HOME=str(workdir / 'data'),
               VANTOREL_REVIEWS_DIR=str(workdir / 'reviews'), ASAN_OPTIONS='detect_leaks=0')

    def run(*args):
        done = subprocess.run([program, *args], cwd=state, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f'{" ".join(args)}: exit {done.returncode}: {done.stderr.strip()}')
        return done.stdout

    def listing():
        return [STAMP.sub('<stamp>', run(*reader)) for reader in scenario.readers]

    os.chdir(state)
    scenario.setup(run)
    os.chdir(workdir)
    before = snapshot(state)
    before_bytes = raw_files(state)
    old_listing = listing()

    class Finished:
        """What a command that was not killed leaves, and its time."""

    finished = []
    for command in scenario.commands:
        done = Finished()
        done.command, durations, done.after = command, [], None
        for _ in range(2):
            restore(state, before_bytes)
            started = time.monotonic()
            run(*command)
            durations.append(time.monotonic() - started)
            files = snapshot(state)
            if done.after is not None and files.keys() != done.after.keys():
                sys.exit(f'two finished runs left different files: {sorted(files)} and {sorted(done.after)}')
            done.after = files
        done.listing = listing()
        if done.listing == old_listing:
            sys.exit(f'{" ".join(command)}: the readers show no difference between before and after')
        # The records carry the time they were written: their bytes are left
        # to the readers (a document's parts are fixed by a finished run).
        done.stamped = {f for f in done.after
                        if not f.endswith(('.docx', '.pptx')) and before.get(f) != done.after[f]}
        done.took = min(durations)
        finished.append(done)

    checked = {}  # the tree's hash -> whether the readers showed the old or the new state
    tidied = 0  # kills that left temporary files, which the next write cleared
    outcomes = {'old': 0, 'new': 0, 'mixed': 0, 'finished': 0}
    late = 0
    for i in range(runs):
        done = finished[i % len(finished)]
        restore(state, before_bytes)
        # Half the kills anywhere in the run, half in its last quarter,
        # where the files are written.
        if rng.random() < 0.5:
            delay = rng.uniform(0, done.took * 1.1)
        else:
            delay = rng.uniform(done.took * 0.75, done.took * 1.1)
            late += 1
        where = f'run {i + 1}, {" ".join(done.command[:2])} killed after {delay * 1000:.1f} ms, seed {seed}'
        process = subprocess.Popen([program, *done.command], cwd=state, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(delay)
        process.send_signal(signal.SIGKILL)
        _, errors = process.communicate()
        if process.returncode not in (0, -signal.SIGKILL):
            sys.exit(f'{where}: exit {process.returncode} before the kill: {errors.decode(errors="replace")}')
        now = snapshot(state)
        for f, data in now.items():
            if before.get(f) == data or done.after.get(f) == data or f in done.stamped:
                continue
            kind = 'a new file' if f not in before and f not in done.after else 'a file'
            sys.exit(f'{where}: {kind} {f} is neither its old nor its new version')
        for f in before:
            if f not in now and f in done.after:
                sys.exit(f'{where}: {f} is gone')
        # A command that writes several files (a version's copy, then the
        # project) can be killed between them: each file is then old or new
        # on its own, and the readers must load what they find.
        old_files = {f for f in set(before) | set(now) if before.get(f) == now.get(f)
                     and done.after.get(f) != now.get(f)}
        new_files = {f for f in set(done.after) | set(now) if f not in old_files and before.get(f) != now.get(f)}
        mixed = bool(old_files) and bool(new_files)
        key = hashlib.sha1(repr((done.command, sorted(raw_files(state).items()))).encode()).hexdigest()
        if key not in checked:
            shown = listing()
            if shown == old_listing:
                checked[key] = 'old'
            elif shown == done.listing:
                checked[key] = 'new'
            elif mixed and not scenario.whole:
                checked[key] = 'mixed'
            else:
                sys.exit(f'{where}: the readers show neither the state before nor the state after:\n{shown}')
        outcomes['finished' if process.returncode == 0 else checked[key]] += 1
        if scenario.tidy:
            left = sorted(str(p.relative_to(state)) for p in state.rglob('*.tmp'))
            tidied += bool(left)
            run(*scenario.tidy)
            still = sorted(str(p.relative_to(state)) for p in state.rglob('*.tmp'))
            if still:
                sys.exit(f'{where}: the next write left the temporary files {still} of the killed run')
        # A run that finished before its signal ran faster than the window
        # assumed (the machine's load moves): the window follows it down.
        if process.returncode == 0:
            done.took = max(done.took * 0.9, 0.01)
    print(f'{name}: {runs} runs of {len(finished)} command(s), each killed at a random moment ({late} in the last '
          f'quarter of the run; the window ended at {", ".join(f"{d.took * 1000:.0f}" for d in finished)} ms): '
          f'{outcomes["old"]} left the old state, {outcomes["new"]} the new one, {outcomes["mixed"]} old and new '
          f'files together, {outcomes["finished"]} finished first; every file old or new and loading ({len(checked)} distinct states read back); '
          f'{tidied} left temporary files, each cleared by the next write')

if __name__ == '__main__':
    main()
