"""A mail server for tests, on a free loopback port.

Prints "PORT <n>" once it listens and runs until its standard input closes
(so it never outlives the test that started it). Every message is written
to --folder as NNN.eml, the DATA exactly as received (dot-unstuffed, CR LF
kept), beside NNN.env: the envelope sender, then one recipient a line.
"""

import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, folder, reject, stall, reply_delay, accept_delay):
        self.folder = folder
        self.reject = reject
        self.stall = stall
        self.reply_delay = reply_delay
        self.accept_delay = accept_delay
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        await asyncio.sleep(self.reply_delay)
        session.host_name = hostname
        return responses

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        await asyncio.sleep(self.reply_delay)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        await asyncio.sleep(self.reply_delay)
        if self.stall:
            await asyncio.sleep(3600)
        if self.reject and address == self.reject:
            return f"550 5.1.1 <{address}>: Recipient address rejected"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, f"{self.count:03d}")
        self._write(base + ".env", "\n".join([envelope.mail_from] + envelope.rcpt_tos).encode())
        self._write(base + ".eml", envelope.original_content)
        # Stored, but the client learns it only this late.
        await asyncio.sleep(self.accept_delay)
        return "250 2.0.0 Message accepted"

    @staticmethod
    def _write(path, data):
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.replace(path + ".part", path)


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
                and auth_data.password == password.encode()):
            return AuthResult(success=True)
        # handled=False: the server answers 535 itself.
        return AuthResult(success=False, handled=False)
    return check


async def serve(args):
    tls = None
    if args.security != "none":
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)
    handler = Handler(args.folder, args.reject, args.stall, args.reply_delay, args.accept_delay)

    def protocol():
        options = {"hostname": "gavelry-test"}
        if args.user:
            options.update(authenticator=authenticator(args.user, args.password), auth_required=True,
                           auth_require_tls=args.security == "starttls")
        if args.security == "starttls":
            options.update(tls_context=tls, require_starttls=True)
        return SMTP(handler, **options)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(protocol, "127.0.0.1", 0,
                                      ssl=tls if args.security == "ssl" else None)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--security", choices=["none", "starttls", "ssl"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password", default="")
    parser.add_argument("--reject")
    parser.add_argument("--stall", action="store_true", help="never answer RCPT")
    parser.add_argument("--reply-delay", type=float, default=0, help="seconds before answering EHLO, MAIL, RCPT")
    parser.add_argument("--accept-delay", type=float, default=0,
                        help="seconds before answering the end of a message")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
