"""What the demo, the soak, the benchmark and the Python tests share:

- MsqlsrvProcess: the built msqlsrv as a child process, started on a free
  port (--port 0) with its own data directory, its port read from the line
  it prints once it listens, stopped with SIGTERM. Its standard output and
  error both go to a log file; a failed start quotes the log, since that is
  where the server says why.
- OdbcConfig: a private ODBC configuration (odbcinst.ini and odbc.ini in a
  directory of its own) and the environment that points unixODBC or iODBC
  at it, so that nothing under /etc or $HOME is read or written.
- packet / read_packet: the protocol's framing, for bare requests.
- free_port: a loopback port nobody listens on; loopback_listener: a
  listening socket on a port of its own, for the tests' scripted servers.

Import it with the directory on the path:
  sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "support"))
"""
import ctypes
import os
import re
import signal
import socket
import struct
import subprocess
import time

START_SECONDS = 30  # generous, for a loaded machine
STOP_SECONDS = 10

_LISTENING_LINE = re.compile(
    r"^msqlsrv: listening on [^:\n]+:(\d+) \(protocol level (\d+)\)$", re.MULTILINE)


class Failure(Exception):
    """A fixture could not be set up (msqlsrv did not start, a driver was not
    registered); `output` is what the program wrote."""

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


def free_port():
    """A loopback port free at the time of asking (and that no server holds,
    for a client that must find nobody there)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def loopback_listener(backlog=8):
    """A socket listening on a free loopback port: (socket, port)."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(backlog)
    return listener, listener.getsockname()[1]


# ---------------------------------------------------------------- ODBC

class OdbcConfig:
    """odbcinst.ini and odbc.ini in `directory` (made when missing), both
    present from the start (empty), and the environment that makes a driver
    manager read them and nothing else."""

    def __init__(self, directory):
        os.makedirs(directory, exist_ok=True)
        self.directory = directory
        self.odbcinst_ini = os.path.join(directory, "odbcinst.ini")
        self.odbc_ini = os.path.join(directory, "odbc.ini")
        for path in (self.odbcinst_ini, self.odbc_ini):
            if not os.path.exists(path):
                open(path, "w").close()

    def variables(self, manager="unixodbc"):
        """The variables that name this configuration: unixODBC takes the
        directory of odbcinst.ini, iODBC the file itself."""
        if manager == "iodbc":
            return {"ODBCINI": self.odbc_ini, "ODBCINSTINI": self.odbcinst_ini}
        return {"ODBCSYSINI": self.directory, "ODBCINI": self.odbc_ini}

    def env(self, base=None, manager="unixodbc", drop=(), **extra):
        """`base` (the process's environment when None) without any ODBC*
        variable nor those starting with a prefix in `drop`, with this
        configuration's variables and `extra`."""
        base = os.environ if base is None else base
        prefixes = ("ODBC",) + tuple(drop)
        env = {k: v for k, v in base.items() if not k.startswith(prefixes)}
        env.update(self.variables(manager))
        env.update(extra)
        return env

    def register_drivers(self, template, env=None, expect=None):
        """Installs the drivers of `template` (an odbcinst.ini) with
        unixODBC's odbcinst, as a user would; `env` is the environment for
        odbcinst (this configuration's when None). With `expect`, checks
        that the driver of that name is registered afterwards."""
        env = self.env() if env is None else env
        res = subprocess.run(["odbcinst", "-i", "-d", "-f", template],
                             env=env, capture_output=True, text=True)
        if res.returncode != 0:
            raise Failure("odbcinst -i -d -f %s failed (%d):\n%s%s"
                          % (template, res.returncode, res.stdout, res.stderr))
        if expect is None:
            return
        res = subprocess.run(["odbcinst", "-q", "-d", "-n", expect],
                             env=env, capture_output=True, text=True)
        if res.returncode != 0 or "Driver" not in res.stdout:
            raise Failure("%s is not registered from %s:\n%s%s"
                          % (expect, template, res.stdout, res.stderr))

    def write_drivers(self, drivers):
        """odbcinst.ini written directly: `drivers` maps each driver's name
        to its keys."""
        _write_ini(self.odbcinst_ini, drivers)

    def write_data_sources(self, sources, listed=False, append=False):
        """odbc.ini: `sources` maps each data source's name to its keys
        (Driver among them). `listed` names them under [ODBC Data Sources]
        too, as iODBC wants; `append` keeps what is there."""
        sections = {}
        if listed:
            sections["ODBC Data Sources"] = {
                name: keys.get("Driver", "") for name, keys in sources.items()}
        sections.update(sources)
        _write_ini(self.odbc_ini, sections, append)


def _write_ini(path, sections, append=False):
    with open(path, "a" if append else "w") as f:
        for name, keys in sections.items():
            if f.tell() > 0:
                f.write("\n")
            f.write("[%s]\n" % name)
            for key, value in keys.items():
                f.write("%s = %s\n" % (key, value))


# ---------------------------------------------------------------- packets
# A packet is a 32-bit little-endian length and the payload.

def packet(payload):
    """`payload` (text or bytes) framed as one packet."""
    data = payload.encode() if isinstance(payload, str) else payload
    return struct.pack("<I", len(data)) + data


def read_packet_bytes(sock):
    """One packet's payload, or None once the peer is gone."""
    def exactly(n):
        buf = b""
        while len(buf) < n:
            chunk = sock.recv(n - len(buf))
            if not chunk:
                return None
            buf += chunk
        return buf
    header = exactly(4)
    if header is None:
        return None
    (n,) = struct.unpack("<I", header)
    return exactly(n) if n else b""


def read_packet(sock):
    """One packet's payload as text; ConnectionError when the peer is gone."""
    data = read_packet_bytes(sock)
    if data is None:
        raise ConnectionError("the peer closed the connection")
    return data.decode("utf-8", "replace")


def is_error(reply):
    """Whether a status packet reports an error (-1)."""
    match = re.match(r"\s*([+-]?\d+)", reply)
    return bool(match) and int(match.group(1)) == -1
