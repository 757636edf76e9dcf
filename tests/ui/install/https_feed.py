#!/usr/bin/env python3
"""Serves a folder over HTTPS on 127.0.0.1 for the update tests.

python3 https_feed.py FOLDER CERT KEY prints "port N" once it listens, then
serves until its standard input closes, for 300 seconds at most.
"""
import functools
import http.server
import ssl
import sys
import threading


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    folder, cert, key = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=folder))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f'port {server.server_address[1]}', flush=True)
    reader = threading.Thread(target=sys.stdin.read, daemon=True)
    reader.start()
    reader.join(300)
    server.shutdown()


if __name__ == '__main__':
    main()
