#!/usr/bin/env python3
"""Makes zarvona-patcher.html: one file that holds the page, its words, styles and
script, the WebAssembly engine, the artwork and the patch, and asks nothing of any server.

  make_page.py --engine DIR --patch PATCH --rom-name NAME [--copies COPIES] [--version VERSION] OUTPUT

DIR holds page_engine.js and page_engine.wasm (the web preset's build/web/web) and
page_words.json, the catalogue's words in the page's voice and the archive kinds' endings
as the build wrote them beside the module: every word of the page comes from there. NAME is
the file name of the ROM the patch was made from, as the page shows it. COPIES is the
file of the known copies as `zarvona-ups copies` writes it (zarvona.copies): the page
turns each copy into the original by its bridge before patching it, names the original's
header (title, game code, region and revision) and compares a refused GBA ROM with it.
Without it the page knows the patch's own images only. VERSION is the project's (CMakeLists.txt) unless given.
"""

import argparse
import base64
import html
import json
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


def words_of(path):
    """The page's words as the build wrote them (web/page_words.cpp)."""
    try:
        words = json.loads(read(path))
        return words["texts"], words["archive_kinds"]
    except (ValueError, KeyError, TypeError) as error:
        fail(f"{path} is not the page's words: {error}")


def text_of(texts, key):
    if key not in texts:
        fail(f"the catalogue has no {key} in the page's voice")
    return texts[key]


def split_at(text, placeholder, key):
    """The text before and after its one placeholder, for an element to go between."""
    before, found, after = text.partition(placeholder)
    if not found:
        fail(f"the page's {key} holds no {placeholder}")
    return before, after


def hint(texts, kinds):
    """The drop hint with the archive kinds' endings in it, each ending marked as one."""
    if not kinds:
        fail("the build knows no archive kind")
    listed = kinds[0] if len(kinds) == 1 else (
        ", ".join(kinds[:-1]) + " " + text_of(texts, "page.hint.or") + " " + kinds[-1])
    marked = html.escape(text_of(texts, "page.hint").replace("{kind}", listed))
    return re.sub(r"(?<![\w.])(\.[a-z0-9]+)\b", r'<span class="kind">\1</span>', marked)


def script_words(texts):
    """The texts the page's script says itself, as a JSON object for its words element:
    before the module runs, where it cannot run at all, and around the job's own."""
    keys = ("script.damagedPage", "script.noEngine", "script.unexpected", "page.expectedRom", "page.patching",
            "page.save", "cancelled", "progress.reading", "progress.unpacking", "progress.patching",
            "progress.writing")
    # Nothing in it may end the element early.
    return json.dumps({key: text_of(texts, key) for key in keys}, ensure_ascii=False).replace("<", "\\u003c")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--patch", required=True)
    parser.add_argument("--rom-name", required=True)
    parser.add_argument("--copies")
    parser.add_argument("--version")
    parser.add_argument("output")
    arguments = parser.parse_args()

    engine_script = os.path.join(arguments.engine, "page_engine.js")
    texts, kinds = words_of(os.path.join(arguments.engine, "page_words.json"))
    chosen_before, chosen_after = split_at(text_of(texts, "page.chosen"), "{file}", "page.chosen")
    resources = os.path.join(ROOT, "artwork")
    engine_wasm, engine_length = encoded(os.path.join(arguments.engine, "page_engine.wasm"))
    patch, patch_length = encoded(arguments.patch)
    copies, copies_length = ("", "0")
    if arguments.copies:
        if not read(arguments.copies, "rb").startswith(b"ZCOPIES1"):
            fail(f"{arguments.copies} is not a file of known copies as zarvona-ups copies writes it")
        copies, copies_length = encoded(arguments.copies)
    values = {
        "STYLES": inline(read(os.path.join(WEB, "page", "patcher.css")), "</style", "patcher.css"),
        "PAGE_SCRIPT": inline(read(os.path.join(WEB, "page", "patcher.js")), "</script", "patcher.js"),
        "ENGINE_SCRIPT": inline(read(engine_script), "</script", engine_script),
        "ENGINE_WASM": engine_wasm,
        "ENGINE_LENGTH": engine_length,
        "PATCH": patch,
        "PATCH_LENGTH": patch_length,
        "ROM_NAME": html.escape(arguments.rom_name, quote=True),
        "COPIES": copies,
        "COPIES_LENGTH": copies_length,
        "TITLE": html.escape(text_of(texts, "page.title")),
        "HEADING": html.escape(text_of(texts, "page.heading")),
        "INTRO": html.escape(text_of(texts, "page.intro")),
        "EXPECTED": html.escape(text_of(texts, "page.expected")),
        "CHOOSE": html.escape(text_of(texts, "page.choose")),
        "CANCEL": html.escape(text_of(texts, "ui.cancel")),
        "CHOSEN_BEFORE": html.escape(chosen_before),
        "CHOSEN_AFTER": html.escape(chosen_after),
        "HINT": hint(texts, kinds),
        "NO_SCRIPT": html.escape(text_of(texts, "page.noScript")),
        "FOOTER": html.escape(text_of(texts, "page.footer").replace("{version}", arguments.version or
                                                                      project_version())),
        "WORDS": script_words(texts),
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
