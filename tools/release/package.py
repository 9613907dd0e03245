#!/usr/bin/env python3
"""The two files of a release that scripts/release writes itself.

  package.py readme TEMPLATE OUTPUT INFO_ORIGINAL INFO_TRANSLATED ORIGINAL_BYTES MESSAGES NAME=VALUE...
      Writes TEMPLATE with every @NAME@ replaced by its VALUE, with CRLF line ends
      (the players read it on Windows). The two images' sizes and CRC-32s come from
      what `zarvona-ups info --json PATCH ROM` said of ORIGINAL and of TRANSLATED, in
      the product's own words (ROM_SIZE, ROM_SIZE_TEXT, ROM_CRC32, PATCHED_SIZE,
      PATCHED_SIZE_TEXT, PATCHED_CRC32); it fails unless that took ORIGINAL, of
      ORIGINAL_BYTES bytes, for the original image and TRANSLATED for the patched one,
      the known copies beside the patch (KNOWN_COPIES: each one's label, size and
      CRC-32, or that there are none) and ORIGINAL's header facts (ROM_TITLE, ROM_GAME_CODE, ROM_REGION,
      ROM_REVISION); it fails when ORIGINAL has no Game Boy Advance ROM header.
      A line "@MESSAGE VOICE KEY...@" becomes the message the KEYs' texts make in that
      VOICE, quoted, from the catalogue that `zarvona-ups messages --json` wrote to
      MESSAGES; the lines after it explain it. What a message says of the player's own
      file stands as capital words (FACT_WORDS); the expected ROM's facts are filled.
      Each text's paragraphs are quoted wrapped to the README's width. "@UI KEY@" is
      the windows' word of KEY (a "ui." key: a button, a label) as the screen shows
      it. Fails on a catalogue text of the window or the page, but for the "ui." words,
      that no such line quotes, on a key the catalogue does not have, on a
      name the template does not use, on a placeholder left without a value and on a
      line over 80 columns.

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
    header = original["rom"].get("facts", {})
    if header.get("kind") != "gba_rom":
        fail("zarvona-ups info finds no Game Boy Advance ROM header in ORIGINAL")
    return {
        "KNOWN_COPIES": known_copies(original.get("known_copies", [])),
        "ROM_TITLE": header["title"],
        "ROM_GAME_CODE": header["game_code"],
        "ROM_REGION": header["region"],
        "ROM_REVISION": str(header["revision"]),
        "ROM_SIZE": original["original"]["bytes_grouped"],
        "ROM_SIZE_TEXT": original["original"]["size_text"],
        "ROM_CRC32": original["original"]["crc32"],
        "PATCHED_SIZE": original["patched"]["bytes_grouped"],
        "PATCHED_SIZE_TEXT": original["patched"]["size_text"],
        "PATCHED_CRC32": original["patched"]["crc32"],
    }


def known_copies(copies):
    """The lines of README.txt that list the other copies that patch, as zarvona-ups info
    --json gave them beside the patch."""
    if not copies:
        return "  None: only the original ROM above."
    lines = []
    for copy in copies:
        lines.append(f"  {copy['label']}")
        lines.append(f"    Size: {copy['bytes_grouped']} bytes, CRC-32: {copy['crc32']}")
    return "\n".join(lines)


MESSAGE_LINE = re.compile(r"^@MESSAGE ([a-z]+)((?: [A-Za-z.]+)+)@$")
# A word of the windows (a button, a label), as the player sees it on screen.
UI_WORD = re.compile(r"@UI ([A-Za-z.]+)@")
UI_KEYS = "ui."
# The voices the players meet: zarvona-ups (the console) is not in their download.
PLAYER_VOICES = ("window", "page")


def read_catalogue(path):
    """The catalogue as `zarvona-ups messages --json` wrote it."""
    try:
        with open(path, encoding="utf-8") as source:
            catalogue = json.load(source)
        return catalogue["messages"], catalogue["archive_kinds"]
    except (OSError, ValueError, KeyError) as error:
        fail(f"cannot read what zarvona-ups messages --json said: {error}")


def catalogue_text(messages, key, voice):
    """The text of key in voice; a voice without its own speaks the window's. None if neither."""
    for wanted in (voice, "window"):
        for message in messages:
            if message["key"] == key and message["voice"] == wanted:
                return message
    return None


def quoted_messages(template, messages):
    """Each @MESSAGE line of the template: (its number, the voice, the catalogue entries)."""
    found = []
    for number, line in enumerate(template.split("\n"), 1):
        if not line.startswith("@MESSAGE"):
            continue
        match = MESSAGE_LINE.match(line)
        if not match:
            fail(f"line {number} of the template is not @MESSAGE VOICE KEY...@: {line}")
        voice, keys = match.group(1), match.group(2).split()
        entries = []
        for key in keys:
            entry = catalogue_text(messages, key, voice)
            if entry is None:
                fail(f"line {number} of the template quotes {key}, which the catalogue has not in the {voice}'s voice")
            entries.append(entry)
        found.append((number, voice, entries))
    return found


def unexplained(template, messages):
    """The catalogue's texts of the players' voices that the template quotes nowhere."""
    quoted = {id(entry) for _, _, entries in quoted_messages(template, messages) for entry in entries}
    return [f"{m['key']} ({m['voice']})" for m in messages
            if m["voice"] in PLAYER_VOICES and not m["key"].startswith(UI_KEYS) and id(m) not in quoted]


def ui_words(template, messages):
    """The template with each @UI KEY@ replaced by that word of the windows, without the
    "&" that marks its keyboard letter."""
    def word(found):
        key = found.group(1)
        entry = catalogue_text(messages, key, "window") if key.startswith(UI_KEYS) else None
        if entry is None:
            fail(f"the template names {key}, which is no word of the windows in the catalogue")
        return entry["text"].replace("&", "")
    return UI_WORD.sub(word, template)


def filled(text, fills):
    """The catalogue's text with its placeholders filled, in one pass."""
    return re.sub(r"\{([a-z_]+)\}", lambda found: fills.get(found.group(1), found.group(0)), text)


def quote(text):
    """A message as README.txt quotes it: in quotes, lines indented by one space, wrapped."""
    lines = []
    for line in text.split("\n"):
        while len(line) > 76:
            cut = line.rfind(" ", 0, 76)
            if cut <= 0:
                break
            lines.append(line[:cut])
            line = line[cut + 1:]
        lines.append(line)
    return "\n".join(('"' if i == 0 else " ") + line for i, line in enumerate(lines)) + '"'


# The value that fills each placeholder of a message the README quotes.
MESSAGE_VALUES = {
    "file": "ROM_NAME",
    "original_size": "ROM_SIZE_TEXT",
    # What a trimmed copy of the original becomes: the translated ROM.
    "output_size": "PATCHED_SIZE_TEXT",
    # The page's last line names the release's version.
    "version": "VERSION",
}


# What stands for the facts of a player's file in the messages that tell them: the README
# cannot know that file.
FACT_WORDS = {
    "it": "Your file",
    "title": "TITLE",
    "game_code": "CODE",
    "region": "REGION",
    "revision": "N",
    "system": "CONSOLE",
    "format": "FORMAT",
    "fill": "0x00",
    "bytes": "SIZE",
    "crc": "CRC",
    # The label of the other copy that the player's file was.
    "copy": "LABEL",
}

# The expected ROM's own facts, which the page's comparisons name.
EXPECTED_VALUES = {
    "expected_title": "ROM_TITLE",
    "expected_game_code": "ROM_GAME_CODE",
    "expected_region": "ROM_REGION",
    "expected_revision": "ROM_REVISION",
}


def quote_messages(template, messages, kinds, values):
    """The template with each @MESSAGE line replaced by the message it names, quoted."""
    fills = {placeholder: values.get(name, f"@{name}@")
             for placeholder, name in {**MESSAGE_VALUES, **EXPECTED_VALUES}.items()}
    fills.update(FACT_WORDS)
    fills["kind"] = kinds[0]["ending"]
    fills["error"] = "the browser's words"
    missing = unexplained(template, messages)
    if missing:
        fail("the template explains no message of " + ", ".join(missing))
    lines = template.split("\n")
    for number, _, entries in reversed(quoted_messages(template, messages)):
        text = "\n".join(filled(entry["text"], fills) for entry in entries)
        lines[number - 1] = quote(text)
    return "\n".join(lines)


def readme(template_path, output_path, values, messages_path, assignments):
    for assignment in assignments:
        name, equals, value = assignment.partition("=")
        if not equals or not name:
            fail(f"not NAME=VALUE: {assignment}")
        values[name] = value
    messages, kinds = read_catalogue(messages_path)
    with open(template_path, encoding="utf-8") as template:
        text = ui_words(quote_messages(template.read(), messages, kinds, values), messages)
    for name, value in values.items():
        placeholder = f"@{name}@"
        if placeholder not in text and name not in MESSAGE_VALUES.values() and name not in EXPECTED_VALUES.values():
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
    if len(arguments) >= 7 and arguments[0] == "readme":
        values = recorded(arguments[3], arguments[4], arguments[5])
        readme(arguments[1], arguments[2], values, arguments[6], arguments[7:])
    elif len(arguments) >= 4 and arguments[0] == "zip":
        archive(arguments[1], arguments[2], arguments[3:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
