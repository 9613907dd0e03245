#!/usr/bin/env python3
"""The players' README.txt of a release explains every message the patcher and the web
page can show. The messages come from the product's catalogue as zarvona-ups lists them
(`zarvona-ups messages --json`), so a text added to the catalogue fails this test until
the README's template quotes and explains it too.

  release_readme_test.py ZARVONA_UPS [unittest arguments]
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "release"))
import package  # noqa: E402

TEMPLATE = os.path.join(ROOT, "tools", "release", "README.txt.in")
SCRIPT = os.path.join(ROOT, "web", "page", "patcher.js")
TOOL = None

# What zarvona-ups info --json would say of a pair, as the release gives it.
VALUES = {"ROM_SIZE": "400,000", "ROM_SIZE_TEXT": "391KB", "ROM_CRC32": "0123ABCD",
          "PATCHED_SIZE": "404,200", "PATCHED_SIZE_TEXT": "395KB", "PATCHED_CRC32": "4567CDEF"}
# What zarvona-ups info --json says of the original's header.
HEADER = {"kind": "gba_rom", "title": "ZARVONA", "game_code": "AZVJ", "region": "Japan", "revision": 1}
NAMES = ["VERSION=1.2.3", "ROM_NAME=ZARVONA (Japan).gba", "ROM_SHA1=" + "0" * 40]


def catalogue_json():
    done = subprocess.run([TOOL, "messages", "--json"], capture_output=True, text=True, check=True)
    return done.stdout


def flowed(text):
    """Runs of spaces and line ends as one space, so that the README may wrap and indent."""
    return re.sub(r"\s+", " ", text).strip()


class Readme(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.catalogue = json.loads(catalogue_json())
        self.messages = self.catalogue["messages"]
        with open(TEMPLATE, encoding="utf-8") as template:
            self.template = template.read()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, content):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(content)
        return path

    def package(self, catalogue, template=None):
        """Runs package.py readme as the release does: its exit code, output and README."""
        infos = []
        for image, other in (("original", "patched"), ("patched", "original")):
            infos.append(self.write(f"{image}.json", json.dumps({
                "original": {"bytes": 400000, "bytes_grouped": VALUES["ROM_SIZE"],
                             "size_text": VALUES["ROM_SIZE_TEXT"], "crc32": VALUES["ROM_CRC32"]},
                "patched": {"bytes": 404200, "bytes_grouped": VALUES["PATCHED_SIZE"],
                            "size_text": VALUES["PATCHED_SIZE_TEXT"], "crc32": VALUES["PATCHED_CRC32"]},
                "rom": {"bytes": 400000 if image == "original" else 404200, "image": image,
                        "facts": HEADER}, "ok": True})))
        output = os.path.join(self.folder.name, "README.txt")
        if os.path.exists(output):
            os.remove(output)
        done = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "release", "package.py"), "readme",
                               self.write("template", template or self.template), output, *infos, "400000",
                               self.write("messages.json", json.dumps(catalogue)), *NAMES],
                              capture_output=True, text=True)
        readme = open(output, encoding="utf-8", newline="").read() if os.path.exists(output) else None
        return done.returncode, done.stderr, readme

    def test_every_message_of_the_window_and_the_page_is_quoted_and_explained(self):
        status, errors, readme = self.package(self.catalogue)
        self.assertEqual(status, 0, errors)
        section = flowed(readme[readme.index("WHAT THE MESSAGES MEAN"):])
        voices = {m["voice"] for m in self.messages}
        self.assertEqual(voices, {"window", "console", "page"})
        for message in self.messages:
            # The windows' own words (buttons, labels) are on screen, not messages.
            if message["voice"] == "console" or message["key"].startswith("ui."):
                continue
            with self.subTest(key=message["key"], voice=message["voice"]):
                text = message["text"].replace("{kind}", ".zip").replace("{file}", "ZARVONA (Japan).gba")
                text = text.replace("{error}", "the browser's words").replace("{version}", "1.2.3")
                text = text.replace("{original_size}", "391KB").replace("{output_size}", "395KB")
                # What the page compares a GBA ROM with is the original's header.
                for placeholder, value in (("expected_title", "ZARVONA"), ("expected_game_code", "AZVJ"),
                                           ("expected_region", "Japan"), ("expected_revision", "1")):
                    text = text.replace("{" + placeholder + "}", value)
                # The player's own file's facts, which the README cannot know, as words.
                for placeholder, words in package.FACT_WORDS.items():
                    text = text.replace("{" + placeholder + "}", words)
                at = section.find(flowed(text))
                self.assertNotEqual(at, -1, f"README.txt does not quote:\n{message['text']}")

    def test_the_buttons_the_readme_names_are_the_windows_own(self):
        status, errors, readme = self.package(self.catalogue)
        self.assertEqual(status, 0, errors)
        steps = flowed(readme[readme.index("HOW TO PATCH YOUR ROM"):readme.index("WHAT THE MESSAGES MEAN")])
        for key in ("ui.browse", "ui.backup", "ui.apply"):
            with self.subTest(key=key):
                label = package.catalogue_text(self.messages, key, "window")["text"].replace("&", "")
                self.assertIn('"' + label + '"', steps)
        # A word the windows do not have stops the release.
        status, errors, readme = self.package(self.catalogue, self.template.replace("@UI ui.apply@", "@UI ui.go@"))
        self.assertNotEqual(status, 0)
        self.assertIn("ui.go", errors)
        self.assertIsNone(readme)

    def test_every_quoted_message_is_followed_by_its_explanation(self):
        lines = self.template.split("\n")
        for number, line in enumerate(lines):
            if line.startswith("@MESSAGE"):
                with self.subTest(line=line):
                    self.assertTrue(lines[number + 1].startswith("    ") and lines[number + 1].strip(),
                                    "no explanation after it")

    def test_a_new_key_without_explanation_fails(self):
        for voice in ("window", "page"):
            with self.subTest(voice=voice):
                more = json.loads(json.dumps(self.catalogue))
                more["messages"].append({"key": "brandNew", "voice": voice, "text": "Something new."})
                status, errors, readme = self.package(more)
                self.assertNotEqual(status, 0)
                self.assertIn("brandNew (" + voice + ")", errors)
                self.assertIsNone(readme)
        # The console's texts are for the team: zarvona-ups is not in the players' download.
        more = json.loads(json.dumps(self.catalogue))
        more["messages"].append({"key": "console.brandNew", "voice": "console", "text": "For scripts."})
        self.assertEqual(self.package(more)[0], 0)

    def test_a_key_the_catalogue_lacks_fails(self):
        template = self.template.replace("@MESSAGE window unreadablePatch@", "@MESSAGE window unwritableDisk@")
        status, errors, readme = self.package(self.catalogue, template)
        self.assertNotEqual(status, 0)
        self.assertIn("unwritableDisk", errors)
        self.assertIsNone(readme)

    def test_sizes_fill_the_messages_where_they_belong(self):
        status, errors, readme = self.package(self.catalogue)
        self.assertEqual(status, 0, errors)
        text = flowed(readme)
        # The original's size where the ROM is refused; the translated ROM's where a
        # trimmed copy of the original has been made whole.
        self.assertIn("The ZARVONA ROM is 391KB in size.", text)
        self.assertNotIn("The ZARVONA ROM is 395KB", text)
        self.assertIn("Your trimmed ROM is now full size again (395KB).", text)
        self.assertIn("the download has its full size again (395KB).", text)
        self.assertNotIn("(391KB)", text)

    def test_the_page_script_says_its_own_failures_from_the_catalogue(self):
        # It takes them by key from the words written into the page, and retypes none.
        with open(SCRIPT, encoding="utf-8") as source:
            script = source.read()
        own = [m for m in self.messages if m["key"].startswith("script.")]
        self.assertEqual(len(own), 3)
        for message in own:
            with self.subTest(key=message["key"]):
                self.assertIn(json.dumps(message["key"]), script)
                self.assertNotIn(message["text"].split("\n")[0][:40], script)


class ExpectedRom(unittest.TestCase):
    def setUp(self):
        self.readme = Readme("test_every_message_of_the_window_and_the_page_is_quoted_and_explained")
        self.readme.setUp()

    def tearDown(self):
        self.readme.tearDown()

    def test_the_rom_you_need_names_the_originals_header(self):
        status, errors, readme = self.readme.package(self.readme.catalogue)
        self.assertEqual(status, 0, errors)
        self.assertIn("Header: title ZARVONA, game code AZVJ, for Japan, revision 1", flowed(readme))
        # The page's comparison names it too.
        self.assertIn("this patch needs the one for Japan (AZVJ).", flowed(readme))

    def test_an_original_without_a_gba_header_is_refused(self):
        global HEADER
        kept = HEADER
        HEADER = {"kind": "unknown"}
        try:
            status, errors, readme = self.readme.package(self.readme.catalogue)
        finally:
            HEADER = kept
        self.assertNotEqual(status, 0)
        self.assertIn("no Game Boy Advance ROM header", errors)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
