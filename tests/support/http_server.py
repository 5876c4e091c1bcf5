"""A web server for tests, on a free loopback port.

Prints "PORT <n>" once it listens and runs until its standard input closes
(so it never outlives the test that started it). Every GET is answered with
the pieces given as files (--piece, in order), each sent on its own and
flushed with a pause between, so that the client receives them as separate
pieces of data. --mode 404 answers "404 Not Found" with a small page;
--mode close announces the full length, sends only the first piece and
closes the connection; --mode redirect sends /sell on to /moved first, or to
the address given with --location;
--mode loop redirects every request to yet another address.
--mode flood streams 64 MB (--flood-bytes) of filler after the pieces, without announcing a
length; --mode flood-announced announces them; --mode stall sends the
first piece and then nothing; --mode trickle sends one byte every 0.3 s,
without end. With --cert
and --key it speaks HTTPS with that certificate. With --folder it serves the
files of that folder instead, as a plain web host does.

Every response carries the Date of the computer's clock moved by
--date-offset seconds (default none); --date-header sends that text as the
Date instead, or no Date at all when it is empty. --header adds a header
line ("Age: 30") to every response. HEAD is answered with the headers GET
would have, without the body.
"""

import argparse
import email.utils
import functools
import http.server
import socketserver
import ssl
import sys
import threading
import time


class DateMixin:
    """The Date and extra headers every response of the server carries."""

    def date_time_string(self, timestamp=None):
        moment = time.time() if timestamp is None else timestamp
        return email.utils.formatdate(moment + self.server.date_offset, usegmt=True)

    def send_response(self, code, message=None):
        super().send_response(code, message)
        for line in self.server.extra_headers:
            name, _, value = line.partition(":")
            self.send_header(name.strip(), value.strip())

    def send_header(self, keyword, value):
        if keyword == "Date" and self.server.date_header is not None:
            if not self.server.date_header:
                return
            value = self.server.date_header
        super().send_header(keyword, value)


def make_handler(pieces, mode, content_type, location):
    class Handler(DateMixin, http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_HEAD(self):
            if mode == "redirect" and self.path == "/sell":
                return self.redirect(location or "/moved")
            if mode == "loop":
                return self.redirect(self.path + "x")
            self.send_response(404 if mode == "404" else 200)
            self.send_header("Content-Type", content_type)
            length = sum(len(p) for p in pieces)
            if mode == "flood-announced":
                length += self.server.flood_bytes
            if mode not in ("404", "flood", "stall", "trickle"):
                self.send_header("Content-Length", str(length))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True

        def redirect(self, target):
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def do_GET(self):
            if mode == "redirect" and self.path == "/sell":
                return self.redirect(location or "/moved")
            if mode == "loop":
                return self.redirect(self.path + "x")
            if mode == "404":
                body = b"<html><body>No such page</body></html>"
                self.send_response(404)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            if mode in ("flood", "flood-announced", "stall", "trickle"):
                return self.endless()
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(sum(len(p) for p in pieces)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            for index, piece in enumerate(pieces):
                time.sleep(0.15)
                self.wfile.write(piece)
                self.wfile.flush()
                if mode == "close":
                    break
            self.close_connection = True

        def endless(self):
            flood = self.server.flood_bytes
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            if mode == "flood-announced":
                self.send_header("Content-Length", str(sum(len(p) for p in pieces) + flood))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            try:
                for piece in pieces:
                    self.wfile.write(piece)
                self.wfile.flush()
                if mode.startswith("flood"):
                    block = b"x" * 65536
                    for _ in range(flood // len(block)):
                        self.wfile.write(block)
                elif mode == "stall":
                    time.sleep(3600)
                else:
                    while True:
                        time.sleep(0.3)
                        self.wfile.write(b"x")
                        self.wfile.flush()
            except OSError:
                pass  # the client gave up, as it should

    return Handler


class QuietFolderHandler(DateMixin, http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--piece", action="append", default=[])
    parser.add_argument("--mode", default="ok", choices=["ok", "404", "close", "redirect", "loop", "flood", "flood-announced", "stall", "trickle"])
    parser.add_argument("--content-type", default="text/html; charset=utf-8")
    parser.add_argument("--flood-bytes", type=int, default=64 << 20, help="how much --mode flood sends")
    parser.add_argument("--location")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--folder")
    parser.add_argument("--date-offset", type=float, default=0.0)
    parser.add_argument("--date-header")
    parser.add_argument("--header", action="append", default=[])
    options = parser.parse_args()
    pieces = []
    for path in options.piece:
        with open(path, "rb") as handle:
            pieces.append(handle.read())

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

    if options.folder:
        handler = functools.partial(QuietFolderHandler, directory=options.folder)
    else:
        handler = make_handler(pieces, options.mode, options.content_type, options.location)
    server = Server(("127.0.0.1", 0), handler)
    server.flood_bytes = options.flood_bytes
    server.date_offset = options.date_offset
    server.date_header = options.date_header
    server.extra_headers = options.header
    if options.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(options.cert, options.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    # A short poll lets shutdown() return at once when the test ends.
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
