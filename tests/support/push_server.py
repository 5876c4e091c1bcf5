"""A push server for tests (it takes posts as an ntfy server does), on a
free loopback port.

Prints "PORT <n>" once it listens and runs until its standard input closes
(so it never outlives the test that started it). Every POST is read whole
and written to --log as one JSON line: {"path", "headers" (name -> value,
names in lower case), "body"} ; then --mode ok answers 200 with the
message as ntfy would, --mode fail answers 500, --mode redirect sends it
on to /elsewhere (302), and --mode stall never answers.
"""

import argparse
import http.server
import json
import socketserver
import sys
import threading
import time


def make_handler(mode, log, lock):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            record = {
                "path": self.path,
                "headers": {name.lower(): value for name, value in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
            }
            with lock, open(log, "a", encoding="utf-8") as handle:
                handle.write(json.dumps(record) + "\n")
            if mode == "stall":
                time.sleep(3600)
                return
            status = {"ok": 200, "fail": 500, "redirect": 302}[mode]
            reply = json.dumps({"id": "x1", "event": "message"} if status == 200 else {"error": "boom"}).encode()
            self.send_response(status)
            if status == 302:
                self.send_header("Location", "/elsewhere")
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", default="ok", choices=["ok", "fail", "redirect", "stall"])
    parser.add_argument("--log", required=True)
    options = parser.parse_args()

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

    server = Server(("127.0.0.1", 0), make_handler(options.mode, options.log, threading.Lock()))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
