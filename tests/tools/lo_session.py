"""A private headless LibreOffice for the test scripts, reached over a named pipe.

A script starts soffice with its own profile (so parallel runs never share
one), connects to it, loads documents hidden, and at the end asks it to quit
and waits for it:

    office = lo_session.start(soffice, profile, pipe)
    try:
        context = lo_session.connect(pipe, seconds=90, process=office)
        desktop = lo_session.desktop(context)
        ...
        lo_session.terminate(desktop)
    finally:
        lo_session.wait(office)

or, with a temporary profile that is removed afterwards, `with
lo_session.private_office(soffice, "lo-name-", pipe) as context:`.

Importing this module raises ImportError when python3-uno is missing.
"""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def file_url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def start(soffice, profile, pipe):
    """Starts soffice headless with the profile folder `profile`, listening on `pipe`."""
    return subprocess.Popen(
        [soffice, "-env:UserInstallation=" + file_url(profile), "--headless", "--invisible", "--norestore",
         "--nologo", "--nodefault", "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def connect(pipe, seconds, interval=0.25, process=None, retry_on=NoConnectException):
    """The office's component context, or None when it cannot be reached within
    `seconds`, or once `process` (when given) has ended. Failures of the kind
    `retry_on` mean the office is still starting; others are raised."""
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + seconds
    while True:
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except retry_on:
            if (process is not None and process.poll() is not None) or time.monotonic() > deadline:
                return None
            time.sleep(interval)


@contextlib.contextmanager
def private_office(soffice, profile_prefix, pipe):
    """soffice on a new temporary profile, connected: gives its component
    context, and afterwards waits for it and removes the profile. Raises
    RuntimeError when it cannot be reached within 90 seconds."""
    profile = tempfile.mkdtemp(prefix=profile_prefix)
    process = start(soffice, profile, pipe)
    try:
        context = connect(pipe, seconds=90, process=process)
        if context is None:
            raise RuntimeError("soffice did not start")
        yield context
    finally:
        wait(process)
        shutil.rmtree(profile, ignore_errors=True)


def desktop(context):
    return context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)


def dispatcher(context):
    return context.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper", context)


def load(desktop, path):
    """Opens the document hidden; None when LibreOffice cannot load it."""
    return desktop.loadComponentFromURL(file_url(path), "_blank", 0, (prop("Hidden", True),))


def load_or_raise(desktop, path):
    doc = load(desktop, path)
    if doc is None:
        raise RuntimeError("LibreOffice cannot load " + path)
    return doc


def dispatch(dispatcher, doc, command):
    """Runs a command such as ".uno:AcceptAllTrackedChanges" on the document."""
    dispatcher.executeDispatch(doc.getCurrentController().getFrame(), command, "", 0, ())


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


def terminate(desktop):
    try:
        desktop.terminate()
    except Exception:  # the bridge goes down with the office
        pass


def wait(process):
    """Waits for soffice to end, killing it after 30 seconds."""
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
