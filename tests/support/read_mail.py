#!/usr/bin/python3
"""Reads one mail message from standard input as a mail program would and prints what it found as JSON.

The message is parsed with Python's email package (policy=email.policy.default).
Printed: the headers To, From, Subject and Content-Type as decoded; "text",
the first text/plain part's content (the message itself when it is not
multipart); "attachments", each part with a Content-Disposition of
attachment, as its decoded file name, its content type and its bytes in
base64; "defects", every defect the parser noted, in any part, as text.
"""
import base64
import email
import email.policy
import json
import sys


def main():
    message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
    defects = []
    text = None
    attachments = []
    for part in message.walk():
        defects.extend(f"{type(d).__name__}: {d}" for d in part.defects)
        if part.is_attachment():
            attachments.append({
                "filename": part.get_filename(),
                "contentType": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
            })
        elif text is None and part.get_content_type() == "text/plain":
            text = part.get_content()
    print(json.dumps({
        "to": str(message["To"]),
        "from": str(message["From"]),
        "subject": str(message["Subject"]),
        "contentType": message.get_content_type(),
        "mimeVersion": str(message["MIME-Version"]),
        "text": text,
        "attachments": attachments,
        "defects": defects,
    }))


if __name__ == "__main__":
    main()
