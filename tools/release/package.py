#!/usr/bin/env python3
"""The two files of a release that scripts/release writes itself.

  package.py readme TEMPLATE OUTPUT INFO_ORIGINAL INFO_TRANSLATED ORIGINAL_BYTES NAME=VALUE...
      Writes TEMPLATE with every @NAME@ replaced by its VALUE, with CRLF line ends
      (the players read it on Windows). The two images' sizes and CRC-32s come from
      what `zarvona-ups info --json PATCH ROM` said of ORIGINAL and of TRANSLATED, in
      the product's own words (ROM_SIZE, ROM_SIZE_TEXT, ROM_CRC32, PATCHED_SIZE,
      PATCHED_CRC32); it fails unless that took ORIGINAL, of ORIGINAL_BYTES bytes, for
      the original image and TRANSLATED for the patched one. Fails on a name the
      template does not use, on a placeholder left without a value and on a line over
      80 columns.

  package.py zip ARCHIVE EPOCH FILE...
      Writes ARCHIVE holding the FILEs under their own names, in the order given,
      each dated EPOCH (seconds since 1970, UTC) and with no other varying field,
      so that the same files always give the same bytes.
"""

import json
import os
import re
import sys
import time
import zipfile


def fail(message):
    print(f"package.py: {message}", file=sys.stderr)
    sys.exit(1)


def recorded(info_original_path, info_translated_path, original_bytes):
    """The README's values of the two images, from what zarvona-ups info --json said."""
    try:
        with open(info_original_path, encoding="utf-8") as source:
            original = json.load(source)
        with open(info_translated_path, encoding="utf-8") as source:
            translated = json.load(source)
    except (OSError, ValueError) as error:
        fail(f"cannot read what zarvona-ups info --json said: {error}")
    if original.get("rom", {}).get("image") != "original" or not original.get("ok"):
        fail("zarvona-ups info does not take ORIGINAL for the original image")
    if translated.get("rom", {}).get("image") != "patched" or not translated.get("ok"):
        fail("zarvona-ups info does not take TRANSLATED for the patched image")
    if original["original"]["bytes"] != int(original_bytes) or original["rom"]["bytes"] != int(original_bytes):
        fail("zarvona-ups info gives another size for ORIGINAL")
    return {
        "ROM_SIZE": original["original"]["bytes_grouped"],
        "ROM_SIZE_TEXT": original["original"]["size_text"],
        "ROM_CRC32": original["original"]["crc32"],
        "PATCHED_SIZE": original["patched"]["bytes_grouped"],
        "PATCHED_CRC32": original["patched"]["crc32"],
    }


def readme(template_path, output_path, values, assignments):
    for assignment in assignments:
        name, equals, value = assignment.partition("=")
        if not equals or not name:
            fail(f"not NAME=VALUE: {assignment}")
        values[name] = value
    with open(template_path, encoding="utf-8") as template:
        text = template.read()
    for name, value in values.items():
        placeholder = f"@{name}@"
        if placeholder not in text:
            fail(f"{template_path} has no {placeholder}")
        text = text.replace(placeholder, value)
    left = sorted(set(re.findall(r"@[A-Z0-9_]+@", text)))
    if left:
        fail(f"no value for {', '.join(left)}")
    lines = text.replace("\r\n", "\n").split("\n")
    for number, line in enumerate(lines, 1):
        if len(line) > 80:
            fail(f"line {number} of {output_path} is {len(line)} columns, over 80: {line}")
    with open(output_path, "wb") as output:
        output.write("\r\n".join(lines).encode("utf-8"))


def archive(archive_path, epoch, files):
    # Zip dates start in 1980 and are kept in two-second steps.
    date = time.gmtime(max(int(epoch), 315532800))[:6]
    partial = archive_path + ".partial"
    with zipfile.ZipFile(partial, "w") as packed:
        for path in files:
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=date)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0  # MS-DOS: no Unix owner or permissions
            entry.external_attr = 0
            with open(path, "rb") as source:
                packed.writestr(entry, source.read(), compresslevel=9)
    os.replace(partial, archive_path)


def main(arguments):
    if len(arguments) >= 6 and arguments[0] == "readme":
        values = recorded(arguments[3], arguments[4], arguments[5])
        readme(arguments[1], arguments[2], values, arguments[6:])
    elif len(arguments) >= 4 and arguments[0] == "zip":
        archive(arguments[1], arguments[2], arguments[3:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
