#!/usr/bin/env python3
"""The two files of a release that scripts/release writes itself.

  package.py readme TEMPLATE OUTPUT NAME=VALUE...
      Writes TEMPLATE with every @NAME@ replaced by its VALUE, with CRLF line ends
      (the players read it on Windows). Fails on a name the template does not use,
      on a placeholder left without a value and on a line over 80 columns.

  package.py zip ARCHIVE EPOCH FILE...
      Writes ARCHIVE holding the FILEs under their own names, in the order given,
      each dated EPOCH (seconds since 1970, UTC) and with no other varying field,
      so that the same files always give the same bytes.
"""

import os
import re
import sys
import time
import zipfile


def fail(message):
    print(f"package.py: {message}", file=sys.stderr)
    sys.exit(1)


def readme(template_path, output_path, assignments):
    values = {}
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
    if len(arguments) >= 3 and arguments[0] == "readme":
        readme(arguments[1], arguments[2], arguments[3:])
    elif len(arguments) >= 4 and arguments[0] == "zip":
        archive(arguments[1], arguments[2], arguments[3:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
