#!/usr/bin/env python3
"""Makes zarvona-patcher.html: one file that holds the page, its styles and script, the
WebAssembly engine, the artwork and the patch, and asks nothing of any server.

  make_page.py --engine DIR --patch PATCH --rom-name NAME [--expected-rom TEXT] [--version VERSION] OUTPUT

DIR holds page_engine.js and page_engine.wasm (the web preset's build/web/web). NAME is
the file name of the ROM the patch was made from, as the page shows it. TEXT is that
ROM's header and size as `zarvona-ups info --json` gives it ("expected_rom"): the page
names the header's title, game code, region and revision, and compares a refused GBA ROM
with it. VERSION is the project's (CMakeLists.txt) unless given.
"""

import argparse
import base64
import html
import os
import re
import sys

WEB = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(WEB)


def fail(message):
    print(f"make_page.py: {message}", file=sys.stderr)
    sys.exit(1)


def read(path, mode="r"):
    try:
        with open(path, mode) as source:
            return source.read()
    except OSError as error:
        fail(f"cannot read {path}: {error.strerror}")


def encoded(path):
    """The file's bytes in base64, and their number, which the page checks them against."""
    content = read(path, "rb")
    return base64.b64encode(content).decode("ascii"), str(len(content))


def project_version():
    found = re.search(r"project\(zarvona VERSION ([0-9]+\.[0-9]+\.[0-9]+)", read(os.path.join(ROOT, "CMakeLists.txt")))
    if not found:
        fail("no version in CMakeLists.txt")
    return found.group(1)


def inline(text, closing, origin):
    """Text that goes inside an element which ends at `closing`: it must not end it early."""
    if closing in text.lower():
        fail(f"{origin} holds {closing}, which would end the page's element early")
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--patch", required=True)
    parser.add_argument("--rom-name", required=True)
    parser.add_argument("--expected-rom", default="")
    parser.add_argument("--version")
    parser.add_argument("output")
    arguments = parser.parse_args()

    if arguments.expected_rom and not re.fullmatch(r"[0-9a-f]{64}:[0-9a-f]{8}", arguments.expected_rom):
        fail(f"not a header and size as zarvona-ups info gives them: {arguments.expected_rom}")
    engine_script = os.path.join(arguments.engine, "page_engine.js")
    resources = os.path.join(ROOT, "artwork")
    engine_wasm, engine_length = encoded(os.path.join(arguments.engine, "page_engine.wasm"))
    patch, patch_length = encoded(arguments.patch)
    values = {
        "STYLES": inline(read(os.path.join(WEB, "page", "patcher.css")), "</style", "patcher.css"),
        "PAGE_SCRIPT": inline(read(os.path.join(WEB, "page", "patcher.js")), "</script", "patcher.js"),
        "ENGINE_SCRIPT": inline(read(engine_script), "</script", engine_script),
        "ENGINE_WASM": engine_wasm,
        "ENGINE_LENGTH": engine_length,
        "PATCH": patch,
        "PATCH_LENGTH": patch_length,
        "ROM_NAME": html.escape(arguments.rom_name, quote=True),
        "EXPECTED_ROM": arguments.expected_rom,
        "VERSION": html.escape(arguments.version or project_version()),
        "BANNER": encoded(os.path.join(resources, "banner.png"))[0],
        "PROGRAM_ICON": encoded(os.path.join(resources, "program_icon_32.png"))[0],
    }
    template = read(os.path.join(WEB, "page", "patcher.html"))
    used = set(re.findall(r"@([A-Z_]+)@", template))
    if used != set(values):
        fail(f"the template's placeholders {sorted(used)} are not {sorted(values)}")
    # One pass over the template: nothing that a value brings in is replaced again.
    page = re.sub(r"@([A-Z_]+)@", lambda found: values[found.group(1)], template)

    partial = arguments.output + ".partial"
    with open(partial, "w", encoding="utf-8", newline="\n") as output:
        output.write(page)
    os.replace(partial, arguments.output)


if __name__ == "__main__":
    main()
