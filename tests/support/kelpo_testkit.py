"""The built msqlsrv as a child process, for the demo, the tests and the
benchmark: started on a free port (--port 0) with its own data directory,
its port read from the line it prints once it listens, stopped with SIGTERM.

Its standard output and error both go to a log file; a failed start quotes
the log, since that is where the server says why.
"""
import ctypes
import os
import re
import signal
import struct
import subprocess
import time

START_SECONDS = 30  # generous, for a loaded machine
STOP_SECONDS = 10

_LISTENING_LINE = re.compile(
    r"^msqlsrv: listening on [^:\n]+:(\d+) \(protocol level (\d+)\)$", re.MULTILINE)


class Failure(Exception):
    """msqlsrv could not be started or set up; `output` is what it wrote."""

    def __init__(self, reason, output=""):
        super().__init__(reason + ("; its output:\n" + output if output else ""))
        self.reason = reason
        self.output = output


def _die_with_parent():
    # The server must not outlive its starter, even when that is killed.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class MsqlsrvProcess:
    """A running msqlsrv. `extra_args` are more options (--protocol 1,
    --create-db NAME); `env` is its environment (the caller's when None).
    Raises Failure when it does not report a port within START_SECONDS."""

    def __init__(self, binary, data_dir, log_path, extra_args=(), env=None):
        os.makedirs(data_dir, exist_ok=True)
        self.log_path = log_path
        self.killed = False
        with open(log_path, "wb") as log:
            self.proc = subprocess.Popen(
                [binary, "--data-dir", data_dir, "--port", "0"] + list(extra_args),
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
                preexec_fn=_die_with_parent)
        self.listening_line, self.port, self.level = self._wait_until_listening()

    def _wait_until_listening(self):
        deadline = time.monotonic() + START_SECONDS
        while True:
            text = self.log_text()
            match = _LISTENING_LINE.search(text)
            if match:
                return match.group(0), int(match.group(1)), int(match.group(2))
            if self.proc.poll() is not None:
                raise Failure("msqlsrv ended before listening (status %d)"
                              % self.proc.returncode, self.log_text())
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise Failure("msqlsrv printed no listening line within %d s" % START_SECONDS,
                              self.log_text())
            time.sleep(0.05)

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def kill(self):
        """Ends the server with SIGKILL, as a crash would."""
        self.killed = True
        self.proc.kill()

    def stop(self):
        """Stops the server with SIGTERM; returns a complaint about how it
        ended, or None."""
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=STOP_SECONDS)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                return "msqlsrv did not stop within %d s of SIGTERM" % STOP_SECONDS
        if self.killed or self.proc.returncode == 0:
            return None
        return "msqlsrv ended with status %d" % self.proc.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def database_path(data_dir, name):
    """The file msqlsrv serves as database `name`."""
    return os.path.join(data_dir, name + ".db")


def create_empty_database(data_dir, name):
    """An empty database, made before the server starts."""
    os.makedirs(data_dir, exist_ok=True)
    open(database_path(data_dir, name), "wb").close()


def write_msql_conf(path, port):
    """The client library's configuration file naming the server's port."""
    with open(path, "w") as f:
        f.write("[general]\ntcp_port=%d\n" % port)


# Set-up that a test does on the running server with bare requests: a
# packet is a 32-bit little-endian length and the text.

def packet(text):
    data = text.encode()
    return struct.pack("<I", len(data)) + data


def read_packet(sock):
    def exactly(n):
        buf = b""
        while len(buf) < n:
            chunk = sock.recv(n - len(buf))
            if not chunk:
                raise Failure("msqlsrv closed the connection during set-up")
            buf += chunk
        return buf
    (n,) = struct.unpack("<I", exactly(4))
    return exactly(n).decode("utf-8", "replace")


def is_error(reply):
    match = re.match(r"\s*([+-]?\d+)", reply)
    return bool(match) and int(match.group(1)) == -1
