"""The one way the test scripts drive LibreOffice: a private headless soffice
reached over a named pipe, or soffice's own --convert-to.

    with lo_session.Office() as office:
        doc = office.load(path)
        office.dispatch(doc, ".uno:AcceptAllTrackedChanges")
        ...
        doc.close(True)

    lo_session.convert(path, "pdf", folder)

Each start has a profile folder of its own, so parallel runs never share one.
A start waits a bounded time for the office to answer; a start, a load or a
conversion that fails is tried once more (a first start on a new machine is
slow and sometimes dies while it writes its profile). What soffice printed is
kept and shown with the cause when it fails for good.

The soffice run is $VANTOREL_SOFFICE when set, else the one on the PATH.
`main` runs a script's body so that a missing LibreOffice or python3-uno
exits with MISSING (the C++ side skips the test) and any other failure exits
with 1 and its cause on standard error.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    uno = None

# The exit status of a script that found LibreOffice or python3-uno missing.
MISSING = 77
# How long one start may take to answer: a first start on a new, busy
# machine took up to 40 s.
START_SECONDS = 120
# How long one conversion may take, its start included.
CONVERT_SECONDS = 180
# How much of what soffice printed a failure shows.
LOG_TAIL = 4000


class Missing(Exception):
    """LibreOffice or python3-uno is not installed."""


class OfficeError(RuntimeError):
    """LibreOffice is there but failed; the message says why."""


def soffice():
    """The soffice to run: $VANTOREL_SOFFICE (used as given, so that a bad
    value fails rather than skips), else soffice on the PATH."""
    chosen = os.environ.get("VANTOREL_SOFFICE")
    if chosen:
        return chosen
    found = shutil.which("soffice")
    if found is None:
        raise Missing("LibreOffice (soffice) is not installed")
    return found


def _need_uno():
    if uno is None:
        raise Missing("python3-uno is not installed")


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def file_url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def _profile_url(folder):
    return "file://" + os.path.abspath(folder)


def _tail(path):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace").strip()
    except OSError:
        return ""
    return text[-LOG_TAIL:]


def _with_log(message, log):
    printed = _tail(log)
    return message + ("; soffice printed: " + printed if printed else "; soffice printed nothing")


def _kill(process):
    """Ends soffice and the office process it started (one process group)."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    process.wait()


def _stop(process, seconds=30):
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        _kill(process)
    # The office process may outlive the launcher that started it.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def _note(message):
    print("note: " + message, file=sys.stderr, flush=True)


class Office:
    """A private headless soffice, connected. Use as a context manager; the
    profile is removed afterwards."""

    def __init__(self):
        _need_uno()
        self._soffice = soffice()
        self._process = None
        self._folder = None
        self._starts = 0
        self.context = None
        self.desktop = None
        self.dispatcher = None

    def __enter__(self):
        try:
            self._start_with_retry()
        except BaseException:
            self._end()
            raise
        return self

    def __exit__(self, *exc):
        self._end()
        return False

    def _start_with_retry(self):
        try:
            self._start()
        except OfficeError as first:
            _note("LibreOffice did not start (%s); starting it once more" % first)
            self._end()
            try:
                self._start()
            except OfficeError as second:
                raise OfficeError("LibreOffice did not start, twice: %s; then: %s" % (first, second)) from None

    def _start(self):
        self._starts += 1
        self._folder = tempfile.mkdtemp(prefix="vantorel-lo-")
        log = os.path.join(self._folder, "soffice.log")
        pipe = "vantorel_lo_%d_%d" % (os.getpid(), self._starts)
        command = [self._soffice, "-env:UserInstallation=" + _profile_url(os.path.join(self._folder, "profile")),
                   "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                   "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]
        try:
            with open(log, "wb") as out:
                self._process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                                 start_new_session=True)
        except OSError as error:
            raise OfficeError("cannot run %s: %s" % (self._soffice, error)) from None
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                self.context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception as error:  # NoConnectException while it starts; anything else once it is up
                status = self._process.poll()
                if status is not None:
                    raise OfficeError(_with_log("%s ended with status %d before it answered" %
                                                (self._soffice, status), log)) from None
                if time.monotonic() > deadline:
                    raise OfficeError(_with_log("%s did not answer within %d s (last: %s: %s)" %
                                                (self._soffice, START_SECONDS, type(error).__name__, error),
                                                log)) from None
                time.sleep(0.2)
        manager = self.context.ServiceManager
        self.desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop", self.context)
        self.dispatcher = manager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", self.context)

    def _end(self):
        if self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:  # the bridge goes down with the office
                pass
        self.context = self.desktop = self.dispatcher = None
        if self._process is not None:
            _stop(self._process)
            self._process = None
        if self._folder is not None:
            shutil.rmtree(self._folder, ignore_errors=True)
            self._folder = None

    def _log(self):
        return os.path.join(self._folder, "soffice.log") if self._folder else ""

    def load(self, path):
        """Opens the document hidden; tried once more, on a new office when
        this one has gone. Raises OfficeError naming the cause."""
        try:
            return self._load(path)
        except OfficeError as first:
            gone = self._process is None or self._process.poll() is not None
            _note("LibreOffice did not load %s (%s); %s" %
                  (path, first, "starting it again" if gone else "loading it once more"))
            if gone:
                self._end()
                self._start_with_retry()
            try:
                return self._load(path)
            except OfficeError as second:
                raise OfficeError("LibreOffice cannot load %s, twice: %s; then: %s" % (path, first, second)) from None

    def _load(self, path):
        try:
            doc = self.desktop.loadComponentFromURL(file_url(path), "_blank", 0, (prop("Hidden", True), ))
        except Exception as error:
            raise OfficeError(_with_log("%s: %s" % (type(error).__name__, error), self._log())) from None
        if doc is None:
            raise OfficeError(_with_log("it gave no document", self._log()))
        return doc

    def dispatch(self, doc, command):
        """Runs a command such as ".uno:AcceptAllTrackedChanges" on the document."""
        self.dispatcher.executeDispatch(doc.getCurrentController().getFrame(), command, "", 0, ())


def paragraph_texts(text, out):
    """Appends the string of every paragraph of a text in order, table cells
    row by row (nested tables inside their cell)."""
    items = text.createEnumeration()
    while items.hasMoreElements():
        item = items.nextElement()
        if item.supportsService("com.sun.star.text.TextTable"):
            for cell_name in item.getCellNames():
                paragraph_texts(item.getCellByName(cell_name), out)
        elif item.supportsService("com.sun.star.text.Paragraph"):
            out.append(item.getString())


def convert(path, target, folder):
    """soffice's --convert-to of `path` into `folder` as `target` ("pdf",
    "csv", "txt:Text (encoded):UTF8", ...): the converted file's path. Tried
    once more when it fails; raises OfficeError naming the cause."""
    program = soffice()
    extension = target.split(":")[0]
    converted = os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + "." + extension)
    causes = []
    for attempt in (1, 2):
        work = tempfile.mkdtemp(prefix="vantorel-lo-")
        log = os.path.join(work, "soffice.log")
        try:
            if os.path.exists(converted):
                os.remove(converted)
            command = [program, "-env:UserInstallation=" + _profile_url(os.path.join(work, "profile")), "--headless",
                       "--norestore", "--convert-to", target, "--outdir", folder, path]
            try:
                with open(log, "wb") as out:
                    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                               start_new_session=True)
            except OSError as error:
                causes.append("cannot run %s: %s" % (program, error))
            else:
                try:
                    status = process.wait(timeout=CONVERT_SECONDS)
                except subprocess.TimeoutExpired:
                    _kill(process)
                    status = None
                _stop(process, 0)
                if status == 0 and os.path.exists(converted):
                    return converted
                if status is None:
                    cause = "did not end within %d s" % CONVERT_SECONDS
                elif status != 0:
                    cause = "ended with status %d" % status
                else:
                    cause = "wrote no %s" % converted
                causes.append(_with_log("%s --convert-to %s of %s %s" % (program, target, path, cause), log))
            if attempt == 1:
                _note(causes[-1] + "; converting once more")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    raise OfficeError("; then: ".join(causes))


def main(body):
    """Runs `body()` (which returns an exit status) as a script's main: a
    missing tool exits with MISSING, a failure with 1, each with its cause on
    standard error."""
    try:
        sys.exit(body())
    except Missing as missing:
        print(missing, file=sys.stderr)
        sys.exit(MISSING)
    except OfficeError as error:
        print(error, file=sys.stderr)
        sys.exit(1)
