"""A proxy between client and msqlsrv that lets the server die while a
result is on its way."""
import socket
import threading

from kelpo_testkit import loopback_listener  # tests/support, on the path harness.py sets


class CuttingProxy:
    """Forwards connections to the server. When a request carries the
    marker, it passes on the first `after` bytes of the reply, then kills
    the server and closes the client's connection: the server dies while a
    result is on its way."""

    def __init__(self, server, marker, after):
        self.server, self.marker, self.after = server, marker, after
        self.listener, self.port = loopback_listener(8)
        self.cut_done = threading.Event()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", self.server.port))
            except OSError:
                client.close()
                continue
            state = {"armed": False}
            threading.Thread(target=self._pump_up, args=(client, upstream, state),
                             daemon=True).start()
            threading.Thread(target=self._pump_down, args=(upstream, client, state),
                             daemon=True).start()

    def _pump_up(self, client, upstream, state):
        tail = b""
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    break
                seen = tail + data
                if self.marker in seen:
                    state["armed"] = True
                tail = seen[-len(self.marker):]
                upstream.sendall(data)
        except OSError:
            pass
        finally:
            try:
                upstream.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    def _pump_down(self, upstream, client, state):
        passed = 0
        try:
            while True:
                data = upstream.recv(65536)
                if not data:
                    break
                if state["armed"]:
                    room = self.after - passed
                    client.sendall(data[:room])
                    passed += min(room, len(data))
                    if passed >= self.after:
                        # Later connections are refused, as by a dead server
                        # (shutdown also wakes the thread blocked in accept).
                        try:
                            self.listener.shutdown(socket.SHUT_RDWR)
                        except OSError:
                            pass
                        self.listener.close()
                        self.server.kill()
                        self.cut_done.set()
                        break
                else:
                    client.sendall(data)
        except OSError:
            pass
        finally:
            for s in (client, upstream):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                s.close()

    def close(self):
        self.listener.close()
