#!/usr/bin/env python3
"""A real mail server for the SMTP client's tests, on a free loopback port.

Usage: smtp_peer.py FOLDER. Prints the port on its first line, then serves until
stopped. Each mail is stored as FOLDER/<n>.eml (the text as received, the end
mark taken away) and FOLDER/<n>.env (the sender, then one recipient a line).
The client names an envelope identifier on MAIL, which this server does not
announce: it is taken off before the command is handled.
"""
import asyncio
import os
import re
import socket
import sys

from aiosmtpd.smtp import SMTP


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".env.tmp", "w") as env:
            env.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        with open(base + ".eml.tmp", "wb") as eml:
            eml.write(envelope.original_content)
        os.rename(base + ".env.tmp", base + ".env")
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 Message accepted for delivery"


class Server(SMTP):
    async def smtp_MAIL(self, arg):
        if arg:
            arg = re.sub(r"\s+ENVID=\S*", "", arg, flags=re.IGNORECASE)
        await super().smtp_MAIL(arg)


async def main(folder):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    handler = Store(folder)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: Server(handler, hostname="peer.test"), sock=sock)
    print(sock.getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main(sys.argv[1]))
