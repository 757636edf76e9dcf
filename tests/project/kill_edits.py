#!/usr/bin/env python3
"""Kills project edits with SIGKILL at random moments and checks that the
project file loads after every kill and holds either the state before the
edit or the state the edit wrote."""

import os
import random
import shutil
import subprocess
import sys

EDITS = 200
DOCUMENTS = 30


def main():
    helper, workdir = sys.argv[1], sys.argv[2]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    project = os.path.join(workdir, "deal.vantorel")
    subprocess.run([helper, "init", project, str(DOCUMENTS)], check=True)
    server = subprocess.Popen([helper, "serve", project], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def edit(party, delay_us):
        server.stdin.write(f"edit {party} {delay_us}\n")
        server.stdin.flush()
        reply = server.stdout.readline().split()
        if len(reply) != 3 or reply[0] not in ("killed", "finished"):
            sys.exit(f"edit to {party}: {' '.join(reply) or 'no reply'}")
        return reply[0], reply[1], int(reply[2])

    # How long a whole edit takes, so that kills land anywhere from its
    # re-read of the file to its rename.
    state = "state-0"
    times = []
    for i in range(5):
        outcome, found, took = edit(f"calibrate-{i}", 0)
        if found != f"calibrate-{i}":
            sys.exit(f"an edit that was not killed left {found!r}")
        times.append(took)
        state = found
    # Kills fall anywhere up to a little past a typical edit's end. The
    # window follows the edits that finished, so that a machine whose load
    # changes during the run still has most edits killed half-way.
    def window_of(durations):
        recent = sorted(durations[-9:])
        return max(1, int(recent[len(recent) // 2] * 1.2))
    window = window_of(times)

    rng = random.Random(20240301)
    killed_before_rename = killed_after_rename = killed_writing = finished_first = 0
    for i in range(1, EDITS + 1):
        party = f"state-{i}"
        outcome, found, took = edit(party, rng.randint(1, window))
        if found not in (state, party):
            sys.exit(f"after edit {i} the file holds {found!r}, neither {state!r} nor {party!r}")
        if outcome == "killed":
            if found == party:
                killed_after_rename += 1
            else:
                killed_before_rename += 1
            # A temporary file left behind: the kill came while the new content was written.
            killed_writing += any(name.startswith(".deal.vantorel.") and name.endswith(".tmp")
                                  for name in os.listdir(workdir))
        else:
            finished_first += 1
            times.append(took)
            window = window_of(times)
        state = found

    # A clean edit afterwards leaves nothing beside the project file but the
    # hidden temporary files of the writes that were killed (each write has
    # one of its own, named for its process).
    outcome, found, _ = edit("final", 0)
    server.stdin.close()
    if server.wait() != 0 or found != "final":
        sys.exit("the edit after the kills failed")
    leftovers = [name for name in os.listdir(workdir) if name != "deal.vantorel" and
                 not (name.startswith(".deal.vantorel.") and name.endswith(".tmp"))]
    if leftovers:
        sys.exit(f"files left beside the project: {leftovers}")
    print(f"{EDITS} edits, each sent SIGKILL at a random moment within the last edits' time ({window} us at the end): "
          f"{killed_before_rename} killed before their rename ({killed_writing} of them while writing), "
          f"{killed_after_rename} after it, {finished_first} finished before the signal; the project loaded "
          "after every one, in the old or the new state")
    if killed_before_rename < EDITS // 4:
        sys.exit("too few edits were killed half-way for the test to mean anything")
    shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
