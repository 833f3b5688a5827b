#!/usr/bin/python3
"""A small FTP server for the lodging attachments, on loopback only: the demo's file server
(./qx demo) and the one the tests start.

    attach_ftp.py ROOT USER PASSWORD_FILE [PORT]

Serves ROOT to USER, whose password is the first line of PASSWORD_FILE, on 127.0.0.1:PORT (a
free port when PORT is 0 or missing) and prints the port on its first line of output. While a
file named ".break" exists in ROOT, every upload fails after its first kilobyte, as a connection
lost halfway would (the tests use it)."""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    root, user, password_file = sys.argv[1:4]
    port = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    with open(password_file, encoding="utf-8") as f:
        password = f.readline().strip()
    os.makedirs(root, exist_ok=True)

    class Breaking:
        """A file being uploaded whose transfer is cut off after its first kilobyte."""

        def __init__(self, f):
            self._f = f
            self._n = 0

        def write(self, data):
            self._n += len(data)
            if self._n > 1024:
                raise OSError("connection lost")
            return self._f.write(data)

        def __getattr__(self, name):
            return getattr(self._f, name)

    class BreakingFS(AbstractedFS):
        def open(self, filename, mode):
            f = AbstractedFS.open(self, filename, mode)
            if "w" in mode and os.path.exists(os.path.join(root, ".break")):
                return Breaking(f)
            return f

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.abstracted_fs = BreakingFS
    handler.passive_ports = None
    handler.banner = "attachments"
    server = FTPServer(("127.0.0.1", port), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING)
    main()
