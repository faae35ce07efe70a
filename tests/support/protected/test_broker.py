#!/usr/bin/env python3
"""A key broker for tests: answers POST <base>/unwrap over HTTPS on 127.0.0.1.

Everything is made for the run in --dir: a self-signed certificate for 127.0.0.1
(ca.pem, trusted by the tests through --broker-ca-file) and the RSA key pair of the
test recipient, whose public half is written to recipient_public.pem. Envelopes
addressed to key owner "Halvoren" with key name KEY_NAME can be unwrapped.

The first path segment of the base URL chooses the answer, so that one broker
serves every test:
  ok         unwraps the session key (RSA-OAEP, SHA-256) and answers 200
  forbidden  403            notfound  404            error  500 "internal failure"
  malformed  200 with a body that is not JSON
  close      closes the connection without an answer
  redirect   302 to the "ok" URL (must not be followed)
  noisy      500 with a long body full of control characters
With --api-key, "ok" answers 403 unless the request carries "Bearer <key>".
Prints "PORT <n>" once it listens, then serves until it is terminated.
"""
import argparse
import base64
import datetime
import http.server
import ipaddress
import json
import os
import ssl
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.x509.oid import NameOID

KEY_OWNER = "Halvoren"
KEY_NAME = "korvel-test-key"


def write_private(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(data)


def make_certificate(directory):
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (
        x509.CertificateBuilder()
        .subject_name(name)
        .issuer_name(name)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(minutes=5))
        .not_valid_after(now + datetime.timedelta(days=1))
        .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
        .add_extension(
            x509.SubjectAlternativeName(
                [x509.IPAddress(ipaddress.ip_address("127.0.0.1")), x509.DNSName("localhost")]
            ),
            critical=False,
        )
        .sign(key, hashes.SHA256())
    )
    cert_path = os.path.join(directory, "ca.pem")
    key_path = os.path.join(directory, "server_key.pem")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    write_private(
        key_path,
        key.private_bytes(
            serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()
        ),
    )
    return cert_path, key_path


def make_recipient(directory):
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    with open(os.path.join(directory, "recipient_public.pem"), "wb") as f:
        f.write(
            key.public_key().public_bytes(
                serialization.Encoding.PEM, serialization.PublicFormat.SubjectPublicKeyInfo
            )
        )
    return key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    recipient = None
    api_key = None

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        parts = [p for p in self.path.split("/") if p]
        if len(parts) < 2 or parts[-1] != "unwrap":
            return self.answer(404, '{"error":"no such endpoint"}')
        mode = parts[0]
        if mode == "forbidden":
            return self.answer(403, '{"error":"forbidden"}')
        if mode == "notfound":
            return self.answer(404, '{"error":"unknown key"}')
        if mode == "error":
            return self.answer(500, "internal failure")
        if mode == "malformed":
            return self.answer(200, "{this is not json")
        if mode == "close":
            self.close_connection = True
            return None
        if mode == "redirect":
            location = "https://127.0.0.1:%d/ok/unwrap" % self.server.server_address[1]
            return self.answer(302, "", [("Location", location)])
        if mode == "noisy":
            return self.answer(500, "\x1b[31mboom\x07\r\n" + "x" * 2000)
        if mode != "ok":
            return self.answer(404, '{"error":"unknown mode"}')
        return self.unwrap(body)

    def unwrap(self, body):
        if self.api_key is not None and self.headers.get("Authorization") != "Bearer " + self.api_key:
            return self.answer(403, '{"error":"bad api key"}')
        try:
            request = json.loads(body)
            owner = request["key_owner"]
            name = request["key_name"]
            wrapped = base64.b64decode(request["encrypted_session_key"], validate=True)
        except (ValueError, KeyError, TypeError):
            return self.answer(400, '{"error":"bad request"}')
        if owner != KEY_OWNER or name != KEY_NAME:
            return self.answer(404, '{"error":"unknown key"}')
        try:
            session_key = self.recipient.decrypt(
                wrapped,
                padding.OAEP(mgf=padding.MGF1(algorithm=hashes.SHA256()), algorithm=hashes.SHA256(), label=None),
            )
        except ValueError:
            return self.answer(422, '{"error":"cannot unwrap"}')
        answer = {"session_key": base64.b64encode(session_key).decode(), "data_method": "aes-256-gcm"}
        return self.answer(200, json.dumps(answer), [("Content-Type", "application/json")])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True)
    parser.add_argument("--api-key")
    args = parser.parse_args()
    cert_path, key_path = make_certificate(args.dir)
    Handler.recipient = make_recipient(args.dir)
    Handler.api_key = args.api_key
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_path, key_path)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
