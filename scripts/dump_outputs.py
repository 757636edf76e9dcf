#!/usr/bin/env python3
"""Every output of `vantorel` on the repository's fixtures, for a byte-for-byte
comparison of two builds.

  scripts/dump_outputs.py dump VANTOREL FOLDER [--work WORK]
  scripts/dump_outputs.py diff FOLDER_A FOLDER_B

`dump` runs the program over every fixture pair of the repository and the
shared large pair (../shared/corpus/large-pair beside the repository): the
comparisons (redlines, PDF reports, text and JSON), the check for changes made
without tracking, our turn, the sanitizer, the comment commands, a project's
whole negotiation and the MCP server's tools driven with JSON lines. Each
command's status, standard output and standard error go to
FOLDER/commands/NAME.txt and the files it wrote to FOLDER/files/NAME/.

The clock is frozen with faketime (Debian package `faketime`) so that every
stamp is the same on each run, and every command works in WORK (the same
folder for both builds, since paths show in the outputs; /tmp/vantorel-dump
unless given), which is emptied first.

`diff` compares two such folders file by file and prints how many outputs
were compared and which differ; its status is 1 when any differs.
"""
import argparse
import filecmp
import json
import os
import shutil
import subprocess
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LARGE_PAIR = os.path.join(ROOT, "..", "shared", "corpus", "large-pair")
CLOCK = "2024-03-04 05:06:07"
DATE = "2024-03-04T05:06:07Z"


class Dump:
    def __init__(self, program, folder, work):
        self.program = os.path.abspath(program)
        self.folder = os.path.abspath(folder)
        self.work = os.path.abspath(work)
        self.count = 0
        home = os.path.join(self.work, "home")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "USER": "dump",
            "APPDATA": os.path.join(self.work, "appdata"),
            "LOCALAPPDATA": os.path.join(self.work, "localappdata"),
            "XDG_DATA_HOME": os.path.join(self.work, "xdg"),
            "TZ": "UTC",
            "LC_ALL": "C.UTF-8",
            # faketime preloads itself, so a build with the address sanitizer
            # must be told not to insist on coming first.
            "ASAN_OPTIONS": "verify_asan_link_order=0:detect_leaks=0",
        }
        for path in (self.work, self.folder):
            if os.path.exists(path):
                shutil.rmtree(path)
        for path in (home, self.env["APPDATA"], self.env["LOCALAPPDATA"], self.env["XDG_DATA_HOME"]):
            os.makedirs(path)
        os.makedirs(os.path.join(self.folder, "commands"))
        os.makedirs(os.path.join(self.folder, "files"))

    def case_dir(self, name):
        path = os.path.join(self.work, "cases", name)
        os.makedirs(path, exist_ok=True)
        return path

    def run(self, name, args, stdin=None, cwd=None):
        """Runs the program with the arguments ({d} is the command's own
        folder) and keeps what it printed and wrote."""
        d = self.case_dir(name)
        argv = [self.program] + [a.replace("{d}", d) for a in args]
        done = subprocess.run(["faketime", "-f", CLOCK] + argv, input=stdin, capture_output=True,
                              env=self.env, cwd=cwd or d, timeout=600)
        with open(os.path.join(self.folder, "commands", name + ".txt"), "wb") as out:
            out.write(b"args: " + " ".join(argv[1:]).encode() + b"\n")
            out.write(b"status: %d\n--- stdout\n" % done.returncode)
            out.write(done.stdout)
            out.write(b"\n--- stderr\n")
            out.write(done.stderr)
        self.keep_files(name, d)
        self.count += 1
        return done

    def keep_files(self, name, d):
        target = os.path.join(self.folder, "files", name)
        for base, _, files in os.walk(d):
            for file in files:
                source = os.path.join(base, file)
                kept = os.path.join(target, os.path.relpath(source, d))
                os.makedirs(os.path.dirname(kept), exist_ok=True)
                shutil.copyfile(source, kept)

    def mcp(self, name, calls):
        """One server session: initialize, then each (tool, arguments) as a
        tools/call, one line each; the answers are its standard output."""
        lines = [{"jsonrpc": "2.0", "id": 0, "method": "initialize",
                  "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                             "clientInfo": {"name": "dump", "version": "1"}}}]
        d = self.case_dir(name)
        for i, (tool, arguments) in enumerate(calls, start=1):
            arguments = json.loads(json.dumps(arguments).replace("{d}", d))
            lines.append({"jsonrpc": "2.0", "id": i, "method": "tools/call",
                          "params": {"name": tool, "arguments": arguments}})
        text = "".join(json.dumps(line) + "\n" for line in lines)
        return self.run(name, ["mcp"], stdin=text.encode())


def fixture(*parts):
    return os.path.join(ROOT, "tests", *parts)


def fixture_pairs():
    """(name, original, revised) of every pair of documents the fixtures hold."""
    pairs = []
    for base, _, files in os.walk(os.path.join(ROOT, "tests")):
        if "fixtures" not in base.split(os.sep):
            continue
        names = set(files)
        for file in sorted(files):
            for mark_a, mark_b in ((".original.", ".revised."), ("-original.", "-revised.")):
                if mark_a in file and file.endswith((".docx", ".pptx")):
                    other = file.replace(mark_a, mark_b)
                    if other in names:
                        stem = file.split(mark_a)[0]
                        pairs.append((stem, os.path.join(base, file), os.path.join(base, other)))
            for ext in (".docx", ".pptx"):
                if file == "original" + ext and "revised" + ext in names:
                    pairs.append(("pair", os.path.join(base, file), os.path.join(base, "revised" + ext)))
            for stem in ("agreement", "lease"):
                for n in range(1, 4):
                    if file == "%s-v%d.docx" % (stem, n) and "%s-v%d.docx" % (stem, n + 1) in names:
                        pairs.append(("%s-v%d" % (stem, n), os.path.join(base, file),
                                      os.path.join(base, "%s-v%d.docx" % (stem, n + 1))))
    named = []
    for stem, original, revised in pairs:
        folder = os.path.relpath(os.path.dirname(original), os.path.join(ROOT, "tests"))
        named.append((folder.replace(os.sep, "_").replace("_fixtures", "") + "_" + stem, original, revised))
    return sorted(named)


def word_fixtures():
    found = []
    for base, _, files in os.walk(os.path.join(ROOT, "tests")):
        if "fixtures" in base.split(os.sep):
            found += [os.path.join(base, f) for f in files if f.endswith(".docx")]
    return sorted(found)


def dump_pairs(dump, large):
    pairs = fixture_pairs()
    if large:
        pairs.append(("large", os.path.join(LARGE_PAIR, "original.docx"), os.path.join(LARGE_PAIR, "revised.docx")))
    for name, original, revised in pairs:
        stamp = ["--date", DATE, "--author", "Dump"]
        if original.endswith(".pptx"):
            dump.run(name + "_compare", ["compare", original, revised, "--pdf", "{d}/report.pdf"] + stamp)
            dump.run(name + "_compare_json", ["compare", original, revised, "--pdf", "{d}/report.pdf", "--json",
                                              "--pdf-changes-only"] + stamp)
            dump.run(name + "_compare_redline", ["compare", original, revised, "-o", "{d}/r.docx"] + stamp)
            dump.run(name + "_untracked", ["untracked", original, revised, "--json"])
            dump.run(name + "_turn", ["turn", original, revised, "--list"])
            continue
        dump.run(name + "_compare", ["compare", original, revised, "-o", "{d}/redline.docx", "--pdf",
                                     "{d}/report.pdf"] + stamp)
        dump.run(name + "_compare_json", ["compare", original, revised, "-o", "{d}/redline.docx", "--json",
                                          "--ignore-formatting"] + stamp)
        if name != "large":
            dump.run(name + "_compare_options", ["compare", original, revised, "--pdf", "{d}/report.pdf",
                                                 "--pdf-changes-only", "--pdf-no-comments", "--json"] + stamp)
            dump.run(name + "_untracked", ["untracked", original, revised, "-o", "{d}/untracked.docx", "--pdf",
                                           "{d}/untracked.pdf"])
        dump.run(name + "_untracked_json", ["untracked", original, revised, "--json", "--author", "Dump"])
        dump.run(name + "_turn_list", ["turn", original, revised, "--list"])
        dump.run(name + "_turn_json", ["turn", original, revised, "--list", "--json", "--decline", "1"])
        dump.run(name + "_turn_copy", ["turn", original, revised, "-o", "{d}/copy.docx", "--decline", "1"])
        dump.run(name + "_turn_copy_json", ["turn", original, revised, "-o", "{d}/copy.docx", "--decline-all",
                                            "--accept", "1", "--json"])


def dump_earlier(dump):
    v = [fixture("report", "fixtures", "entry", "agreement-v%d.docx" % n) for n in (1, 2, 3)]
    stamp = ["--date", DATE]
    dump.run("earlier", ["compare", v[1], v[2], "-o", "{d}/r.docx", "--pdf", "{d}/r.pdf", "--against", v[0]] + stamp)
    dump.run("earlier_json", ["compare", v[1], v[2], "--pdf", "{d}/r.pdf", "--against", v[0], "--json"] + stamp)
    dump.run("earlier_no_pdf", ["compare", v[1], v[2], "-o", "{d}/r.docx", "--against", v[0]] + stamp)
    decks = [fixture("pptx", "fixtures", "bullets-%s.pptx" % s) for s in ("original", "revised")]
    dump.run("earlier_decks", ["compare", decks[0], decks[1], "--pdf", "{d}/r.pdf", "--against", decks[0],
                               "--json"] + stamp)


def dump_errors(dump):
    word = fixture("mcp", "fixtures", "original.docx")
    revised = fixture("mcp", "fixtures", "revised.docx")
    deck = fixture("mcp", "fixtures", "deck-original.pptx")
    d = dump.case_dir("errors_files")
    bogus = os.path.join(d, "not-a-package.docx")
    with open(bogus, "w") as out:
        out.write("plain text")
    dump.run("error_missing", ["compare", os.path.join(d, "missing.docx"), word, "-o", "{d}/r.docx"])
    dump.run("error_bogus", ["compare", bogus, word, "-o", "{d}/r.docx"])
    dump.run("error_bogus_revised", ["compare", word, bogus, "--pdf", "{d}/r.pdf"])
    dump.run("error_kinds", ["compare", word, deck, "--pdf", "{d}/r.pdf"])
    dump.run("error_same_output", ["compare", word, revised, "-o", word])
    dump.run("error_same_pdf", ["compare", word, revised, "-o", "{d}/x.docx", "--pdf", "{d}/x.docx"])
    dump.run("error_date", ["compare", word, revised, "-o", "{d}/r.docx", "--date", "yesterday"])
    dump.run("error_earlier_no_pdf", ["compare", word, revised, "-o", "{d}/r.docx", "--against", word])
    dump.run("error_untracked_deck", ["untracked", deck, deck])
    dump.run("error_untracked_over", ["untracked", word, revised, "-o", revised])
    dump.run("error_turn_over", ["turn", word, revised, "-o", word])
    dump.run("error_turn_change", ["turn", word, revised, "--list", "--decline", "99"])
    dump.run("error_turn_words", ["turn", word, revised, "--list", "--decline", "nothing like this"])
    dump.run("error_turn_bogus", ["turn", bogus, revised, "--list"])
    dump.run("error_sanitize_deck", ["sanitize", deck, "-o", "{d}/s.pptx"])
    dump.run("error_usage", ["compare", word])


def dump_sanitize(dump):
    for path in word_fixtures():
        name = "sanitize_" + os.path.relpath(path, os.path.join(ROOT, "tests")).replace(os.sep, "_")[:-5]
        dump.run(name, ["sanitize", path, "-o", "{d}/clean.docx", "--json"])
    for path in (fixture("sanitize", "fixtures", "reviewed.docx"), fixture("mcp", "fixtures", "reviewed.docx")):
        name = "sanitize_text_" + os.path.basename(os.path.dirname(os.path.dirname(path)))
        dump.run(name, ["sanitize", path, "-o", "{d}/clean.docx"])
        dump.run(name + "_all", ["sanitize", path, "-o", "{d}/clean.docx", "--accept-changes", "--remove-comments",
                                 "--author", "Someone"])


def dump_comments(dump):
    d = dump.case_dir("comments_files")
    v1 = os.path.join(d, "lease-v1.docx")
    v2 = os.path.join(d, "lease-v2.docx")
    shutil.copyfile(fixture("ui", "desktop", "fixtures", "lease-v1.docx"), v1)
    shutil.copyfile(fixture("ui", "desktop", "fixtures", "lease-v2.docx"), v2)
    store = ["--comments-dir", os.path.join(d, "comments")]
    dump.run("comments_add", ["comments", "add", v1, "Too high", "--quote", "1,200 per month", "--tag", "money",
                              "--author", "Ann"] + store)
    dump.run("comments_add_near", ["comments", "add", v1, "Three?", "--quote", "two years", "--near", "term"] + store)
    dump.run("comments_add_highlight", ["comments", "add", v1, "--quote", "three months"] + store)
    dump.run("comments_add_missing", ["comments", "add", v1, "--quote", "not in the lease"] + store)
    dump.run("comments_reply", ["comments", "reply", v1, "1", "Agreed", "--author", "Bob", "--resolve"] + store)
    dump.run("comments_resolve", ["comments", "resolve", v1, "3"] + store)
    dump.run("comments_reopen", ["comments", "resolve", v1, "3", "--reopen"] + store)
    dump.run("comments_list", ["comments", "list", v1] + store)
    dump.run("comments_list_json", ["comments", "list", v1, "--all", "--json"] + store)
    dump.run("comments_export", ["comments", "export", v1, "-o", "{d}/commented.docx", "--markdown",
                                 "{d}/brief.md", "--all"] + store)
    dump.run("comments_export_over", ["comments", "export", v1, "--markdown", v1] + store)
    dump.run("comments_carry", ["comments", "carry", v1, v2] + store)
    dump.run("comments_list_later", ["comments", "list", v2, "--json"] + store)
    dump.run("comments_carry_again", ["comments", "carry", v1, v2] + store)
    dump.run("comments_remove", ["comments", "remove", v1, "2"] + store)
    dump.run("comments_remove_missing", ["comments", "remove", v1, "9"] + store)
    dump.run("comments_carry_none", ["comments", "carry", v2, v1] + store)
    dump.keep_files("comments_store", d)


def dump_project(dump):
    matter = os.path.join(dump.work, "matter")
    staged = dump.case_dir("project_staged")
    v = []
    for n in (1, 2, 3):
        path = os.path.join(staged, "agreement-v%d.docx" % n)
        shutil.copyfile(fixture("report", "fixtures", "entry", "agreement-v%d.docx" % n), path)
        v.append(path)
    leases = []
    for n in (1, 2):
        path = os.path.join(staged, "lease-v%d.docx" % n)
        shutil.copyfile(fixture("ui", "desktop", "fixtures", "lease-v%d.docx" % n), path)
        leases.append(path)
    deck = [fixture("pptx", "fixtures", "bullets-%s.pptx" % s) for s in ("original", "revised")]
    p = os.path.join(matter, "Sale.vantorel")
    steps = [
        ("new", ["project", "new", matter, "--name", "Sale", "--json"]),
        ("set_party", ["project", "set", p, "--our-party", "Seller"]),
        ("add_document", ["project", "add-document", p, "Supply agreement"]),
        ("add_document_lease", ["project", "add-document", p, "Lease"]),
        ("add_document_deck", ["project", "add-document", p, "Deck", "--folder", os.path.join(matter, "deck")]),
        ("add_version_1", ["project", "add-version", p, "Supply agreement", v[0], "--ours", "--label", "First draft",
                           "--date", "2024-01-02"]),
        ("add_version_2", ["project", "add-version", p, "Supply agreement", v[1], "--party", "Buyer", "--label",
                           "Buyer's comments", "--date", "2024-01-09", "--note", "Sent by email"]),
        ("add_lease_1", ["project", "add-version", p, "Lease", leases[0], "--ours"]),
        ("add_lease_2", ["project", "add-version", p, "Lease", leases[1], "--party", "Buyer"]),
        ("add_deck_1", ["project", "add-version", p, "Deck", deck[0], "--ours"]),
        ("add_deck_2", ["project", "add-version", p, "Deck", deck[1], "--party", "Buyer"]),
        ("add_version_missing", ["project", "add-version", p, "Nothing", v[0]]),
        ("list", ["project", "list", p]),
        ("list_json", ["project", "list", p, "--json"]),
        ("compare", ["project", "compare", p, "Supply agreement", "-o", "{d}/r.docx", "--pdf", "{d}/r.pdf",
                     "--date", DATE]),
        ("compare_json", ["project", "compare", p, "Supply agreement", "-o", "{d}/r.docx", "--json", "--date",
                          DATE]),
        ("compare_lease", ["project", "compare", p, "Lease", "1", "2", "-o", "{d}/r.docx",
                           "--json", "--date", DATE]),
        ("compare_deck", ["project", "compare", p, "Deck", "--pdf", "{d}/r.pdf", "--json", "--date", DATE]),
        ("compare_same", ["project", "compare", p, "Supply agreement", "2", "2", "-o", "{d}/r.docx"]),
        ("check", ["project", "check", p, "Supply agreement", "-o", "{d}/u.docx", "--pdf", "{d}/u.pdf"]),
        ("check_json", ["project", "check", p, "Supply agreement", "--json"]),
        ("check_against", ["project", "check", p, "Lease", "2", "--against", "1", "--json"]),
        ("add_issue", ["project", "add-issue", p, "--document", "Supply agreement", "--topic", "Delivery time",
                       "--clause", "Delivery", "--our-position", "30 days", "--priority", "high", "--change", "1",
                       "--from", "1", "--to", "2"]),
        ("add_issue_json", ["project", "add-issue", p, "--document", "Supply agreement", "--topic", "Price",
                            "--their-position", "120", "--response", "accepted", "--json"]),
        ("add_issue_words", ["project", "add-issue", p, "--document", "Supply agreement", "--topic", "Words",
                             "--change", "price", "--from", "1", "--to", "2",
                             "--role", "resolved"]),
        ("update_issue", ["project", "update-issue", p, "2", "--status", "agreed", "--owner", "Ann", "--note",
                          "Settled on the call"]),
        ("update_issue_json", ["project", "update-issue", p, "1", "--priority", "none", "--json"]),
        ("update_issue_missing", ["project", "update-issue", p, "9", "--topic", "x"]),
        ("issues", ["project", "issues", p]),
        ("issues_json", ["project", "issues", p, "--json"]),
        ("issues_open", ["project", "issues", p, "--open", "--document", "Supply agreement"]),
        ("issues_export", ["project", "issues", p, "--export", "{d}/issues.docx"]),
        ("issues_export_xlsx", ["project", "issues", p, "--export", "{d}/issues.xlsx", "--layout", "comments",
                                "--json"]),
        ("statuses", ["project", "issue-statuses", p]),
        ("statuses_set", ["project", "issue-statuses", p, "open", "agreed", "dropped", "--closed", "dropped",
                          "--decisions", "agreed"]),
        ("key_changes", ["project", "key-changes", p, "Supply agreement", "--output", "{d}/memo.pdf"]),
        ("key_changes_docx", ["project", "key-changes", p, "Supply agreement", "--output", "{d}/memo.docx",
                              "--json"]),
        ("report", ["project", "report", p, "--pdf", "{d}/report.pdf", "--date", DATE]),
        ("report_one", ["project", "report", p, "--pdf", "{d}/report.pdf", "--document", "Lease", "--json",
                        "--date", DATE]),
        ("report_json", ["project", "report", p, "--pdf", "{d}/report.pdf", "--json", "--date", DATE,
                         "--title", "Round two", "--pdf-changes-only"]),
        ("turn_list", ["project", "turn", p, "Supply agreement", "--list"]),
        ("turn_list_json", ["project", "turn", p, "Supply agreement", "--list", "--json", "--decline", "2"]),
        ("turn", ["project", "turn", p, "Supply agreement", "--decline", "1"]),
        ("add_version_3", ["project", "add-version", p, "Supply agreement", v[2], "--party", "Buyer", "--label",
                           "Buyer again"]),
        ("check_issues", ["project", "check-issues", p]),
        ("check_issues_json", ["project", "check-issues", p, "--json"]),
        ("compare_against", ["project", "compare", p, "Supply agreement", "2", "4", "--pdf", "{d}/r.pdf", "--against", "1", "--against", "base", "--date", DATE]),
        ("compare_against_json", ["project", "compare", p, "Supply agreement", "base", "4", "--pdf", "{d}/r.pdf",
                                  "--against", "1", "--json", "--date", DATE]),
        ("turn_json", ["project", "turn", p, "Supply agreement", "--json", "--decline-all"]),
        ("remove_issue", ["project", "remove-issue", p, "3"]),
        ("issues_after", ["project", "issues", p, "--json"]),
        ("list_after", ["project", "list", p, "--json"]),
    ]
    # An existing folder for the document added with --folder.
    os.makedirs(os.path.join(matter, "deck"))
    for name, args in steps:
        dump.run("project_" + name, args)
    dump.keep_files("project_matter", matter)


def renamed_main_part(source, target):
    """A copy of a Word document whose main part is word/main.xml: its
    relationships and content types name it, as Word itself allows."""
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
        for item in old.infolist():
            data = old.read(item.filename)
            name = item.filename
            if name == "word/document.xml":
                name = "word/main.xml"
            elif name == "word/_rels/document.xml.rels":
                name = "word/_rels/main.xml.rels"
            elif name in ("[Content_Types].xml", "_rels/.rels"):
                data = data.replace(b"word/document.xml", b"word/main.xml")
            # A fixed stamp, so that the copy is the same on every run.
            new.writestr(zipfile.ZipInfo(name, date_time=(2024, 3, 4, 5, 6, 8)), data, zipfile.ZIP_DEFLATED)


def dump_mcp(dump):
    word = fixture("mcp", "fixtures", "original.docx")
    revised = fixture("mcp", "fixtures", "revised.docx")
    deck = [fixture("mcp", "fixtures", "deck-%s.pptx" % s) for s in ("original", "revised")]
    v = [fixture("report", "fixtures", "entry", "agreement-v%d.docx" % n) for n in (1, 2, 3)]
    reviewed = fixture("mcp", "fixtures", "reviewed.docx")
    renamed = os.path.join(dump.case_dir("mcp_files"), "renamed.docx")
    renamed_main_part(revised, renamed)
    dump.run("mcp_list", ["mcp"], stdin=(json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/list"}) +
                                         "\n").encode())
    dump.mcp("mcp_files", [
        ("compare_documents", {"original": word, "revised": revised, "output": "{d}/r.docx", "pdf": "{d}/r.pdf",
                               "date": DATE, "author": "Dump"}),
        ("compare_documents", {"original": word, "revised": revised, "output": "{d}/r2.docx", "date": DATE,
                               "max_changes": 1, "ignore_formatting": True}),
        ("compare_documents", {"original": deck[0], "revised": deck[1], "output": "{d}/deck.pdf", "date": DATE}),
        ("compare_documents", {"original": deck[0], "revised": deck[1], "pdf": "{d}/deck2.pdf", "date": DATE,
                               "pdf_changes_only": True}),
        ("compare_documents", {"original": deck[0], "revised": deck[1], "output": "{d}/deck.docx"}),
        ("compare_documents", {"original": v[1], "revised": v[2], "also_against": [v[0]], "date": DATE,
                               "output": "{d}/e.docx", "pdf": "{d}/e.pdf"}),
        ("compare_documents", {"original": word, "revised": revised, "output": word}),
        ("compare_documents", {"original": word, "revised": revised, "output": "{d}/x.docx", "pdf": "{d}/x.docx"}),
        ("compare_documents", {"original": word, "revised": revised, "date": "soon"}),
        ("compare_documents", {"original": "{d}/missing.docx", "revised": revised}),
        ("compare_documents", {"original": word}),
        ("sanitize_document", {"path": reviewed, "output": "{d}/clean.docx"}),
        ("sanitize_document", {"path": reviewed, "output": "{d}/clean2.docx", "accept_changes": True,
                               "remove_comments": True, "author": "Someone"}),
        ("sanitize_document", {"path": deck[0], "output": "{d}/clean.pptx"}),
        ("read_document", {"path": revised}),
        ("read_document", {"path": reviewed, "view": "rejected"}),
        ("read_document", {"path": deck[1]}),
        ("read_document", {"path": revised, "view": "sideways"}),
        ("read_document", {"path": "{d}/missing.docx"}),
        ("compare_documents", {"original": word, "revised": renamed, "output": "{d}/renamed-redline.docx",
                               "date": DATE}),
    ])
    # A main part of another name: the one output the mend of read_document changes.
    dump.mcp("mcp_read_renamed", [("read_document", {"path": renamed})])
    matter = os.path.join(dump.work, "mcp-matter")
    staged = dump.case_dir("mcp_staged")
    copies = []
    for n, source in enumerate(v, start=1):
        path = os.path.join(staged, "agreement-v%d.docx" % n)
        shutil.copyfile(source, path)
        copies.append(path)
    lease = os.path.join(staged, "lease.docx")
    shutil.copyfile(fixture("ui", "desktop", "fixtures", "lease-v1.docx"), lease)
    project = {"project": matter}

    def on(extra):
        merged = dict(project)
        merged.update(extra)
        return merged

    dump.mcp("mcp_project", [
        ("create_project", {"folder": matter, "name": "Purchase", "documents": ["Agreement"]}),
        ("list_project", project),
        ("add_project_version", on({"document": "Agreement", "file": copies[0], "ours": True})),
        ("set_our_party", on({"our_party": "Seller"})),
        ("add_project_version", on({"document": "Agreement", "file": copies[0], "ours": True, "label": "Draft"})),
        ("add_project_version", on({"document": "Agreement", "file": copies[1], "party": "Buyer",
                                    "date": "2024-02-01"})),
        ("add_project_document", on({"name": "Lease"})),
        ("add_project_document", on({"folder": "side-letter"})),
        ("add_project_version", on({"document": "Lease", "file": lease, "ours": True, "party": "x"})),
        ("add_project_version", on({"document": "Side", "file": lease, "create_document": True})),
        ("compare_versions", on({"document": "Agreement", "date": DATE})),
        ("compare_versions", on({"document": "Agreement", "from": "1", "to": "2", "pdf": "{d}/v.pdf",
                                 "date": DATE})),
        ("compare_versions", on({"document": "Agreement", "from": "2", "to": "2"})),
        ("check_untracked_changes", on({"document": "Agreement", "output": "{d}/u.docx", "pdf": "{d}/u.pdf"})),
        ("check_untracked_changes", on({"document": "Agreement", "max_changes": 0})),
        ("add_issue", on({"document": "Agreement", "topic": "Delivery", "clause": "Delivery", "change": "1",
                          "from": "1", "to": "2", "priority": "high"})),
        ("add_issue", on({"topic": "Price", "their_position": "120", "response": "accepted"})),
        ("add_issue", on({"topic": "Bad", "priority": "urgent"})),
        ("update_issue", on({"id": 2, "status": "agreed", "owner": "Ann"})),
        ("update_issue", on({"id": 1, "group": "none", "document": "Agreement"})),
        ("update_issue", on({"id": 9, "topic": "x"})),
        ("list_issues", project),
        ("list_issues", on({"open": True, "document": "Agreement"})),
        ("export_issues", on({"output": "{d}/issues.docx"})),
        ("export_issues", on({"output": "{d}/issues.xlsx", "layout": "comments"})),
        ("export_key_changes", on({"document": "Agreement", "output": "{d}/memo.pdf"})),
        ("export_key_changes", on({"document": "Agreement", "output": "{d}/memo.docx", "status": "agreed"})),
        ("export_key_changes", on({"document": "Agreement", "output": "{d}/memo.txt"})),
        ("export_documents_report", on({"pdf": "{d}/documents.pdf", "title": "Round"})),
        ("export_documents_report", on({"documents": ["Lease"]})),
        ("start_turn", on({"document": "Agreement", "list_only": True, "decline": ["1"]})),
        ("start_turn", on({"document": "Agreement", "decline": ["price"]})),
        ("start_turn", on({"document": "Agreement", "decline": [3]})),
        ("add_project_version", on({"document": "Agreement", "file": copies[2], "party": "Buyer"})),
        ("check_issues", project),
        ("compare_versions", on({"document": "Agreement", "to": "4", "also_from": ["1", "base"], "date": DATE,
                                 "pdf": "{d}/also.pdf"})),
        ("start_turn", on({"document": "Agreement", "decline_all": True, "use_review": False})),
        ("update_issue", on({"id": 1, "delete": True})),
        ("list_comments", {"path": copies[2]}),
        ("add_comment", {"path": copies[2], "quote": "14 days", "text": "Too short", "tags": ["payment"]}),
        ("add_comment", on({"document": "Agreement", "version": "2", "quote": "20 days", "text": "Fine",
                            "author": "Ann"})),
        ("add_comment", {"path": copies[2], "quote": "not there"}),
        ("reply_to_comment", {"path": copies[2], "id": 1, "text": "Agreed", "resolve": True}),
        ("reply_to_comment", {"path": copies[2], "id": 7, "text": "x"}),
        ("list_comments", {"path": copies[2], "include_resolved": True}),
        ("list_comments", on({"document": "Agreement", "version": "2"})),
        ("export_comments", {"path": copies[2], "include_resolved": True}),
        ("export_comments", on({"document": "Agreement", "version": "2", "output": "{d}/commented.docx",
                                "markdown": "{d}/brief.md"})),
        ("compare_versions", on({"document": "Agreement", "from": "2", "to": "3", "date": DATE})),
        ("list_project", project),
    ])
    dump.keep_files("mcp_matter", matter)
    dump.keep_files("mcp_staged_after", staged)


def dump_all(args):
    dump = Dump(args.program, args.folder, args.work)
    if not shutil.which("faketime"):
        raise SystemExit("faketime is not installed (apt-get install faketime)")
    large = os.path.isdir(LARGE_PAIR)
    if not large:
        print("warning: %s is missing; the large pair is left out" % LARGE_PAIR, file=sys.stderr)
    for part in (dump_pairs, dump_earlier, dump_errors, dump_sanitize, dump_comments, dump_project, dump_mcp):
        part(dump, large) if part is dump_pairs else part(dump)
    files = sum(len(f) for _, _, f in os.walk(dump.folder))
    print("%d commands run, %d outputs in %s" % (dump.count, files, dump.folder))


def diff_folders(args):
    compared, differ, missing = 0, [], []
    for base, _, files in os.walk(args.a):
        for file in files:
            a = os.path.join(base, file)
            relative = os.path.relpath(a, args.a)
            b = os.path.join(args.b, relative)
            if not os.path.exists(b):
                missing.append(relative)
                continue
            compared += 1
            if not filecmp.cmp(a, b, shallow=False):
                differ.append(relative)
    for base, _, files in os.walk(args.b):
        for file in files:
            relative = os.path.relpath(os.path.join(base, file), args.b)
            if not os.path.exists(os.path.join(args.a, relative)):
                missing.append(relative)
    for relative in differ:
        print("differs: " + relative)
    for relative in missing:
        print("only in one: " + relative)
    print("%d outputs compared, %d differ, %d only in one folder" % (compared, len(differ), len(missing)))
    return 1 if differ or missing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    dump = commands.add_parser("dump")
    dump.add_argument("program")
    dump.add_argument("folder")
    dump.add_argument("--work", default="/tmp/vantorel-dump")
    diff = commands.add_parser("diff")
    diff.add_argument("a")
    diff.add_argument("b")
    args = parser.parse_args()
    if args.command == "dump":
        dump_all(args)
        return 0
    return diff_folders(args)


if __name__ == "__main__":
    sys.exit(main())
