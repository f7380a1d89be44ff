"""A hostile mSQL peer whose every query answers with rows that never end.

It greets (protocol level 22), takes any login and
database, and answers each query with a one-column status line and then
row after row until the client goes away. Used by the soak and the
end-to-end tests of the client's time and memory limits.

  server = EndlessServer(value_bytes=1000); server.port ...; server.stop()
"""
import os
import socket
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "support"))
from kelpo_testkit import loopback_listener, packet, read_packet_bytes  # noqa: E402

CHUNK_BYTES = 256 * 1024  # handed to the kernel at a time: the socket stays full


class EndlessServer:
    def __init__(self, value_bytes=1000):
        row = packet(b"%d:" % value_bytes + b"x" * value_bytes)
        self.chunk = row * max(1, CHUNK_BYTES // len(row))
        self.lock = threading.Lock()
        self.streams_cut = 0  # streams that ended because the client went away
        self.listener, self.port = loopback_listener(64)
        self.stopping = False
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while not self.stopping:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        streaming = False
        with conn:
            try:
                conn.sendall(packet("0:22:endless\n"))
                while True:
                    request = read_packet_bytes(conn)
                    if request is None or request.startswith(b"1:"):
                        return
                    if not request.startswith(b"3:"):
                        conn.sendall(packet("-100:\n"))  # login, database: fine
                        continue
                    conn.sendall(packet("1:1\n"))
                    streaming = True
                    while True:
                        conn.sendall(self.chunk)
            except OSError:
                if streaming:
                    with self.lock:
                        self.streams_cut += 1

    def cut(self):
        with self.lock:
            return self.streams_cut

    def stop(self):
        self.stopping = True
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
