"""msqlsrv as a child of the harness: started on a free port with its own
data directory, always stopped, and a database made with the protocol's
own create request."""
import ctypes
import os
import re
import select
import signal
import socket
import struct
import subprocess
import threading
import time


class Failure(Exception):
    """Something went wrong before the client could be judged."""


def _die_with_parent():
    # The server must not outlive this script, even when ctest kills it.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Server:
    def __init__(self, binary, workdir, env, admin):
        self.log_path = os.path.join(workdir, "msqlsrv.log")
        self.data_dir = os.path.join(workdir, "data")
        os.mkdir(self.data_dir)
        self.log_file = open(self.log_path, "wb")
        self.proc = subprocess.Popen(
            [binary, "--data-dir", self.data_dir, "--port", "0", "--admin", admin],
            stdout=subprocess.PIPE, stderr=self.log_file, stdin=subprocess.DEVNULL,
            env=env, preexec_fn=_die_with_parent)
        self.killed = False
        self.port = self._read_port()
        threading.Thread(target=self._drain, daemon=True).start()

    def _read_port(self):
        deadline = time.monotonic() + 30
        line = b""
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise Failure("msqlsrv printed no listening line within 30 s")
            chunk = os.read(self.proc.stdout.fileno(), 1)
            if not chunk:
                raise Failure("msqlsrv ended before listening (status %s)" % self.proc.wait())
            line += chunk
        self.log_file.write(line)
        self.log_file.flush()
        m = re.match(rb"msqlsrv: listening on [^:]+:(\d+) \(protocol level (\d+)\)", line)
        if not m:
            raise Failure("unexpected first line from msqlsrv: %r" % line)
        return int(m.group(1))

    def _drain(self):
        for line in self.proc.stdout:
            self.log_file.write(line)
            self.log_file.flush()

    def kill(self):
        self.killed = True
        self.proc.kill()

    def stop(self):
        """Stops the server; returns a complaint about how it ended, or None."""
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                return "msqlsrv did not stop within 10 s of SIGTERM"
        if self.killed:
            return None
        if self.proc.returncode != 0:
            return "msqlsrv ended with status %d" % self.proc.returncode
        return None

    def log_text(self):
        self.log_file.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


def _packet(text):
    data = text.encode()
    return struct.pack("<I", len(data)) + data


def _read_packet(sock):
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
    m = re.match(r"\s*([+-]?\d+)", reply)
    return bool(m) and int(m.group(1)) == -1


def create_database(port, name, admin):
    """Creates a database with a raw create-db request as the admin."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        greeting = _read_packet(s)
        if is_error(greeting):
            raise Failure("msqlsrv refused the connection: %r" % greeting)
        s.sendall(_packet("x_%s\n" % admin))
        reply = _read_packet(s)
        if is_error(reply):
            raise Failure("msqlsrv refused the login: %r" % reply)
        s.sendall(_packet("7:%s\n" % name))
        reply = _read_packet(s)
        if is_error(reply):
            raise Failure("creating database %s failed: %r" % (name, reply))
        s.sendall(_packet("1:\n"))
