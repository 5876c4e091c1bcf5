"""An FTP server for tests (pyftpdlib), on a free loopback port.

Prints "PORT <n>" once it listens and runs until its standard input closes
(so it never outlives the test that started it). One user, whose home is
--root. Every session event goes, one a line, to --log: "connect",
"login <user>", "login-failed <user>", "cwd <path>", "received <name>",
"quit", "disconnect"; a test reads from it what went over the wire.
"""

import argparse
import logging
import os
import sys
import threading
import time

from OpenSSL import SSL
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class PatientTLSDTPHandler(TLS_DTPHandler):
    """pyftpdlib 1.5.7 leaves a TLS data connection out of its poller's read
    set until the handshake is done, so a client that waits for the server's
    side of the handshake stalls. Readable while the handshake is pending."""

    def readable(self):
        return self._ssl_accepting or super().readable()


def tls_context(cert, key):
    """TLS 1.2 at most. A TLS 1.3 server sends session tickets after the
    handshake; an uploading client never reads them, so when it closes the
    data connection its kernel answers with a reset, and whatever of the
    file this slow server has not read yet is dropped while the transfer
    is still reported complete."""
    context = SSL.Context(SSL.SSLv23_METHOD)
    context.set_options(SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_TLSv1_3)
    context.use_certificate_chain_file(cert)
    context.use_privatekey_file(key)
    return context


def session_handler(base, args):
    log_path = args.log

    def write(line):
        with open(log_path, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    class Handler(base):
        def on_connect(self):
            write("connect")

        def on_login(self, username):
            write("login " + username)

        def on_login_failed(self, username, password):
            write("login-failed " + username)

        def on_disconnect(self):
            write("disconnect")

        def on_file_received(self, file):
            write("received " + os.path.relpath(file, args.root))

        def ftp_CWD(self, path):
            write("cwd " + os.path.relpath(path, args.root))
            return super().ftp_CWD(path)

        def respond(self, resp, *rest, **named):
            # The server is single-threaded and serves one test client:
            # sleeping here holds that client's reply back.
            if args.reply_delay and resp[:3] in ("226", "221"):
                time.sleep(args.reply_delay)
            return super().respond(resp, *rest, **named)

        def ftp_QUIT(self, line):
            write("quit")
            return super().ftp_QUIT(line)

        def ftp_STOR(self, file, mode="w"):
            if args.drop_on and os.path.basename(file) == args.drop_on:
                # The line goes dead in the middle of the upload.
                write("dropped")
                if self.data_channel is not None:
                    self.data_channel.close()
                self.close()
                return
            if args.stall_on and os.path.basename(file) == args.stall_on:
                write("stalled")
                return
            return super().ftp_STOR(file, mode)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls", action="store_true", help="require explicit TLS (AUTH TLS, PROT P)")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--drop-on", help="close the connection when this file is stored")
    parser.add_argument("--stall-on", help="never answer the STOR of this file")
    parser.add_argument("--reply-delay", type=float, default=0, help="seconds before each 226 and 221")
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.tls:
        handler = session_handler(TLS_FTPHandler, args)
        handler.ssl_context = tls_context(args.cert, args.key)
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = PatientTLSDTPHandler
    else:
        handler = session_handler(FTPHandler, args)
    handler.authorizer = authorizer
    handler.banner = "Gavelry test FTP server ready."

    server = FTPServer(("127.0.0.1", 0), handler)
    print(f"PORT {server.socket.getsockname()[1]}", flush=True)

    def wait_for_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=wait_for_stdin, daemon=True).start()
    server.serve_forever(timeout=0.2)


if __name__ == "__main__":
    main()
