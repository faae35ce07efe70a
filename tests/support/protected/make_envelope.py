#!/usr/bin/env python3
"""Writes an IEEE 1735 envelope of a plaintext file to standard output, in the
canonical form (`pragma protect lines, one Base64 payload line each), for tests.

The session key is wrapped for the test recipient (--public-key, RSA-OAEP with
SHA-256) under key owner "Halvoren" and --key-name. Faults for tests:
  --owner NAME         the key owner written instead of "Halvoren"
  --decoy-owner NAME   a key block for another owner before the real one
  --tamper-tag         flips one bit of the GCM tag
  --tag-bytes N        writes only the first N bytes of the GCM tag
  --wrong-key          encrypts the data with another key than the one wrapped
  --key-name-hex HEX   the key name as raw bytes (e.g. invalid UTF-8)
"""
import argparse
import base64
import os
import sys

from cryptography.hazmat.primitives import hashes, padding as sym_padding, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

PREFIX = b"`pragma protect "


def line(keyword, value=None):
    if value is None:
        return PREFIX + keyword.encode() + b"\n"
    return PREFIX + keyword.encode() + b" = " + value + b"\n"


def quoted(text):
    return b'"' + text + b'"'


def wrap(public_key, session_key):
    return public_key.encrypt(
        session_key, padding.OAEP(mgf=padding.MGF1(algorithm=hashes.SHA256()), algorithm=hashes.SHA256(), label=None)
    )


def key_block(owner, name, wrapped):
    return (
        line("key_keyowner", quoted(owner))
        + line("key_keyname", quoted(name))
        + line("key_method", b"rsa")
        + line("key_block")
        + base64.b64encode(wrapped)
        + b"\n"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--public-key", required=True)
    parser.add_argument("--in", dest="input", required=True)
    parser.add_argument("--key-name", default="korvel-test-key")
    parser.add_argument("--key-name-hex")
    parser.add_argument("--method", default="aes-256-gcm")
    parser.add_argument("--owner", default="Halvoren")
    parser.add_argument("--decoy-owner")
    parser.add_argument("--tamper-tag", action="store_true")
    parser.add_argument("--tag-bytes", type=int, default=16)
    parser.add_argument("--wrong-key", action="store_true")
    args = parser.parse_args()

    with open(args.public_key, "rb") as f:
        public_key = serialization.load_pem_public_key(f.read())
    with open(args.input, "rb") as f:
        plaintext = f.read()
    key_name = bytes.fromhex(args.key_name_hex) if args.key_name_hex else args.key_name.encode()

    gcm = "gcm" in args.method.lower()
    session_key = os.urandom(32 if gcm else 16)
    data_key = os.urandom(len(session_key)) if args.wrong_key else session_key
    tag = b""
    if gcm:
        iv = os.urandom(12)
        sealed = AESGCM(data_key).encrypt(iv, plaintext, None)
        ciphertext, tag = sealed[:-16], bytearray(sealed[-16:])
        if args.tamper_tag:
            tag[0] ^= 0x01
        tag = bytes(tag[: args.tag_bytes])
    else:
        iv = os.urandom(16)
        padder = sym_padding.PKCS7(128).padder()
        padded = padder.update(plaintext) + padder.finalize()
        encryptor = Cipher(algorithms.AES(data_key), modes.CBC(iv)).encryptor()
        ciphertext = encryptor.update(padded) + encryptor.finalize()

    out = line("version", b"2") + line("encrypt_agent", quoted(b"korvel-test-envelope"))
    if args.decoy_owner:
        decoy = rsa.generate_private_key(public_exponent=65537, key_size=2048).public_key()
        out += key_block(args.decoy_owner.encode(), b"decoy", wrap(decoy, session_key))
    out += key_block(args.owner.encode(), key_name, wrap(public_key, session_key))
    out += line("data_method", quoted(args.method.encode()))
    out += line("iv", quoted(iv.hex().encode()))
    out += line("begin_protected") + line("data_block") + base64.b64encode(ciphertext) + b"\n"
    if gcm:
        out += line("auth_tag", quoted(tag.hex().encode()))
    out += line("end_protected")
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
