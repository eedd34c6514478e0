#!/usr/bin/env python3
# Writes the report template fixtures: UTF-16LE with a byte-order mark,
# line ends exactly as written below.
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reports")

PARTS = {
    # width-10 placeholder, no final line end
    "wide.band": "> $val$#10<",
    # width-8 placeholder on a line with its own line feed
    "width.band": "[$v$#08]\n",
    # back-to-back values, empty name, unknown name, lone dollar
    "mixed.band": "$a$$b$|$$|$unknown$|one $ sign\n",
    # "#" with one character left before the end of the file
    "short.band": "$v$#5",
    # fit mode on a line of one character
    "bar.head": "|\n",
    # plain value without width
    "plain.head": "Модель: $model$\nконец\n",
    # frames for the fit mode
    "frame.head": "|----|\n|-----------|\n",
    "framecrlf.head": "|----|\r\n",
    # script set: a script beside the parts
    "scripted.head": "head\n",
    "scripted.vbs": "script\n",
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, text in PARTS.items():
        data = text.encode("utf-8") if name.endswith(".vbs") else b"\xff\xfe" + text.encode("utf-16-le")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
