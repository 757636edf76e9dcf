#!/usr/bin/env python3
"""Runs a fuzzing campaign: every target (or those named) in turn, each for a
set time on all the cores allowed, keeping new crashes as regression inputs.

    scripts/fuzz_campaign.py [--time SECONDS] [--runs N] [--cpus LIST]
                             [--workers N] [--build DIR] [TARGET ...]

--time     seconds for each target (default 600)
--runs     also end a target once its executions reach N
--cpus     the cores to run on, as taskset takes them ("4-7"); default all
--workers  parallel fuzzing processes (default: the number of those cores)
--build    the fuzz build (default build-fuzz; see the README)

Each target runs in libFuzzer's fork mode with crashes, time-outs and
running out of memory noted and passed over, so one fault does not end the
campaign. Its corpus grows in BUILD/corpus/<target>, beside the seeds that
scripts/fuzz_seeds.py rebuilds from the fixtures and the target's kept
regression inputs. Every input that crashed, timed out or ran out of memory
is copied to fuzz/regressions/<target>/ (named by its SHA-1, so the same
input is kept once); the test build replays that folder through the same
entry function, so commit the inputs with the fix. At the end a table gives
each target's executions, executions per second (of the campaign's time and
of processor time) and new inputs kept; it is also added to
BUILD/campaign.txt (the logs are in BUILD/logs/).
"""

import argparse
import hashlib
import os
import re
import signal
import resource
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DICT = ROOT / 'fuzz' / 'dict'

# The dictionary and the largest input of each target. The limits keep
# each input within what the code under test reads in one piece while
# leaving room for every structure the seeds show: larger inputs only slow a
# target down (the time of a parse or a comparison grows with the size)
# without reaching new code.
TARGETS = {
    # A few paragraphs with their runs, tables and revisions: the slowest
    # target (a whole comparison and its redline each time), and a 300 KB
    # body adds nothing that 4 KB does not; half of the seeds are smaller.
    'fuzz_compare_document': ('xml.dict', 4096),
    # The parser's paths are all reached within a few elements; deep
    # nesting needs depth, not length (16 KB is thousands of levels).
    'fuzz_parse_xml': ('xml.dict', 16384),
    # A whole small package: the committed fixtures are 10-40 KB archives.
    'fuzz_read_package': ('xml.dict', 65536),
    # Records: the fixtures' files are under 4 KB; 16 KB holds hundreds of
    # entries.
    'fuzz_comment_file': ('json.dict', 16384),
    'fuzz_review_file': ('json.dict', 16384),
    'fuzz_project_file': ('json.dict', 16384),
    'fuzz_issues_file': ('json.dict', 16384),
    # One request line.
    'fuzz_mcp_line': ('json.dict', 8192),
    # A command line of a few dozen arguments.
    'fuzz_command_line': ('command_line.dict', 2048),
}

STATUS = re.compile(r'^#(\d+):.*?exec/s: (\d+).*?oom/timeout/crash: (\d+)/(\d+)/(\d+)')
ARTIFACT = re.compile(r'^(crash|timeout|oom|leak|slow-unit)-')


def allowed_cores(cpus):
    if not cpus:
        return len(os.sched_getaffinity(0))
    count = 0
    for part in cpus.split(','):
        low, _, high = part.partition('-')
        count += int(high or low) - int(low) + 1
    return count


def keep_artifacts(target, artifacts):
    """Copies new artifacts to the regression folder; returns the new names."""
    kept = []
    folder = ROOT / 'fuzz' / 'regressions' / target
    for path in sorted(artifacts.iterdir()):
        match = ARTIFACT.match(path.name)
        if not match or match.group(1) == 'slow-unit':
            continue
        data = path.read_bytes()
        name = f'{match.group(1)}-{hashlib.sha1(data).hexdigest()}'
        if any(p.name.endswith(hashlib.sha1(data).hexdigest()) for p in folder.glob('*')):
            continue
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)
        kept.append(name)
    return kept


def run_target(target, args, workers):
    build = Path(args.build).resolve()
    binary = build / 'fuzz' / target
    if not binary.exists():
        sys.exit(f'{binary} is missing: build the fuzz targets first (see the README)')
    dictionary, max_len = TARGETS[target]
    corpus = build / 'corpus' / target
    seeds = build / 'seeds' / target
    regressions = ROOT / 'fuzz' / 'regressions' / target
    artifacts = build / 'artifacts' / target
    # The targets that read files make them under TMPDIR (in memory where
    # /dev/shm is: a file written and read on every execution costs a third
    # of the project target's time on disk), and the MCP target resolves
    # relative paths in its working folder: both are private to the run and
    # removed after it.
    memory = Path('/dev/shm')
    scratch = (memory if memory.is_dir() else build / 'scratch') / f'vantorel-fuzz-{target}-{os.getpid()}'
    for folder in (corpus, seeds, artifacts, scratch / 'tmp'):
        folder.mkdir(parents=True, exist_ok=True)
    command = [str(binary), str(corpus), str(seeds)]
    if regressions.is_dir():
        command.append(str(regressions))
    command += [f'-fork={workers}', '-ignore_crashes=1', '-ignore_timeouts=1', '-ignore_ooms=1',
                f'-max_total_time={args.time}', f'-max_len={max_len}', '-timeout=10', '-rss_limit_mb=2048',
                f'-dict={DICT / dictionary}', f'-artifact_prefix={artifacts}/', '-print_final_stats=1']
    if args.cpus:
        command = ['taskset', '-c', args.cpus] + command
    env = dict(os.environ, TMPDIR=str(scratch / 'tmp'))
    # A comparison reads its two sides on two threads; each thread's
    # use-after-return stack that AddressSanitizer maps and unmaps took a
    # third of the comparison target's time. Every other check stays on.
    env['ASAN_OPTIONS'] = 'detect_stack_use_after_return=0'
    log_path = build / 'logs' / f'{target}.log'
    log_path.parent.mkdir(parents=True, exist_ok=True)
    print(f'{target}: {args.time} s on {workers} workers, log {log_path}', flush=True)
    started = time.monotonic()
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    executions, crashes = 0, (0, 0, 0)
    with open(log_path, 'w', buffering=1) as log:
        # A session of its own, so that ending a target early ends its
        # fuzzing processes with it.
        process = subprocess.Popen(command, cwd=scratch, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, errors='replace', start_new_session=True)
        interrupted = False
        for line in process.stdout:
            log.write(line)
            status = STATUS.match(line)
            if status:
                executions = int(status.group(1))
                crashes = tuple(int(status.group(i)) for i in (3, 4, 5))
                if args.runs and executions >= args.runs and not interrupted:
                    os.killpg(process.pid, signal.SIGINT)
                    interrupted = True
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    elapsed = time.monotonic() - started
    now = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (now.ru_utime + now.ru_stime) - (used.ru_utime + used.ru_stime)
    shutil.rmtree(scratch, ignore_errors=True)
    kept = keep_artifacts(target, artifacts)
    for name in kept:
        print(f'  new regression input fuzz/regressions/{target}/{name}')
    return executions, elapsed, cpu, crashes, kept


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--time', type=int, default=600)
    parser.add_argument('--runs', type=int)
    parser.add_argument('--cpus')
    parser.add_argument('--workers', type=int)
    parser.add_argument('--build', default=str(ROOT / 'build-fuzz'))
    parser.add_argument('targets', nargs='*')
    args = parser.parse_args()
    targets = args.targets or list(TARGETS)
    for target in targets:
        if target not in TARGETS:
            sys.exit(f'no fuzz target {target} (targets: {", ".join(TARGETS)})')
    workers = args.workers or allowed_cores(args.cpus)
    subprocess.run([sys.executable, str(ROOT / 'scripts' / 'fuzz_seeds.py'), str(Path(args.build) / 'seeds')],
                   check=True, stdout=subprocess.DEVNULL)
    rows = []
    for target in targets:
        executions, elapsed, cpu, (ooms, timeouts, crashes), kept = run_target(target, args, workers)
        rows.append(f'{target:24} {executions:>13,} {executions / elapsed:>10,.0f} {elapsed:>7.0f} '
                    f'{executions / max(cpu, 1e-9):>11,.0f} {crashes:>6} {timeouts:>8} {ooms:>5} {len(kept):>5}')
    # exec/s is per second of the campaign, all workers together; exec/cpu-s
    # per second of processor time, which a machine busy with other work
    # does not lower.
    header = (f'{"target":24} {"executions":>13} {"exec/s":>10} {"seconds":>7} {"exec/cpu-s":>11} {"crash":>6} '
              f'{"timeout":>8} {"oom":>5} {"kept":>5}')
    stamp = time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())
    table = '\n'.join([f'{stamp}, {workers} workers' + (f' on cores {args.cpus}' if args.cpus else ''), header] + rows)
    print(table)
    with open(Path(args.build) / 'campaign.txt', 'a') as summary:
        summary.write(table + '\n\n')


if __name__ == '__main__':
    main()
