#!/usr/bin/python3
"""zarvona-patcher.html in headless Chromium, driven as a player uses it: the page opened
from file://, a ROM chosen through its file input or dropped on it, the download saved and
compared with the translated image, every message seen and photographed.

  page_test.py [TestClass[.test_method] ...]

Environment: ZARVONA_PAGE_ENGINE, the folder with page_engine.js and page_engine.wasm;
ZARVONA_ARTIFACTS, where the screenshots go. Needs Debian's chromium, chromium-driver
and python3-selenium, and runs with Debian's python (/usr/bin/python3).
"""

import os
import shutil
import sys
import tempfile
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402

MIB = 1 << 20


def translated_message(name):
    return ("Boing! Patching successful!\nSave the translated ROM with the button below:\n"
            f"{name}\nThe file you chose was not changed.")


def original_message(name):
    return ("Boing! Patching successful!\n"
            "This ROM was already translated, so the patch turned it back into the original Japanese ROM.\n"
            f"The download below is that original ROM, not the translation:\n{name}\n"
            "The file you chose was not changed.")


def wrong_rom_message(size):
    return ("Error: this is not the original ZARVONA ROM file.\n"
            "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.\n"
            f"The ZARVONA ROM is {size} in size.")


def wrong_archive_rom_message(size):
    return ("Error: no file in this .zip file is the original ZARVONA ROM that this patch needs.\n"
            "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.\n"
            f"The ZARVONA ROM is {size} in size.")


CORRUPTED = "Error: UPS patch is corrupted.\nPlease download zarvona-patcher.html again."
UNREADABLE = "Unable to read the ROM file.\nPlease choose it again."
NO_MEMORY = "Not enough memory to patch the ROM.\nPlease close other tabs or apps and try again."
NO_ROM = ("Error: this .zip file holds no Game Boy Advance ROM (no file ending in .gba).\n"
          "Please choose the .zip file that holds the Japanese ZARVONA ROM, or the ROM itself.")
SEVERAL_ROMS = ("Error: this .zip file holds more than one Game Boy Advance ROM (files ending in .gba).\n"
                "Please unpack the Japanese ZARVONA ROM from it and choose that file.")
DAMAGED_ARCHIVE = ("Error: this .zip file is damaged.\n"
                   "Please download it again, or unpack the ROM with another program and choose that file.")
UNSUPPORTED_ARCHIVE = ("Error: this page cannot unpack the ROM from this .zip file (it may be encrypted, split "
                       "into parts, or made in an unusual way).\n"
                       "Please unpack the ROM with another program and choose that file.")


class Pair:
    """A ROM of 1 MiB and its translation, 777 bytes longer, in a folder of their own,
    with the page made around the patch between them."""

    def __init__(self, folder, size=MIB, seed=21):
        self.folder = folder
        self.original, self.translated = page_driver.rom_pair(size, size + 777, seed)
        self.rom = self.write("ZARVONA (Japan).gba", self.original)
        self.patched = self.write("ZARVONA (Japan) translated.gba", self.translated)
        self.patch = self.write("zarvona.ups", page_driver.ups_patch(self.original, self.translated))
        self.page = os.path.join(folder, "zarvona-patcher.html")
        page_driver.make_page(self.patch, "ZARVONA (Japan).gba", self.page)

    def write(self, name, content):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(content)
        return path

    def archive(self, name, entries, method=zipfile.ZIP_DEFLATED):
        path = os.path.join(self.folder, name)
        with zipfile.ZipFile(path, "w", method) as packed:
            for entry_name, content in entries:
                packed.writestr(entry_name, content)
        return path


class PageTest(unittest.TestCase):
    pair = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zarvona-page-")
        cls.pair = Pair(cls.scratch)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def setUp(self):
        self.browser = page_driver.Browser(tempfile.mkdtemp(prefix="downloads-", dir=self.scratch))
        self.addCleanup(self.browser.quit)

    def open(self, page=None):
        self.browser.open(page or self.pair.page)

    def assertSaved(self, name, content):
        self.assertEqual(self.browser.save_name(), name)
        self.assertEqual(self.browser.element("save").text, f"Save {name}")
        saved = self.browser.save()
        self.assertEqual(os.path.basename(saved), name)
        with open(saved, "rb") as made:
            self.assertTrue(made.read() == content, "the download is not the expected image")

    def assertRefused(self, message, shot):
        self.assertEqual(self.browser.message(), message)
        self.assertEqual(self.browser.icon(), "failure")
        self.assertFalse(self.browser.save_offered())
        # The player can go on with another file at once, from the keyboard too.
        self.assertTrue(self.browser.element("rom").is_enabled())
        self.assertEqual(self.browser.focused(), "rom")
        self.browser.screenshot(shot)


class Loading(PageTest):
    def test_names_the_rom_it_expects_at_a_desktop_size(self):
        self.open()
        crc = f"{zlib.crc32(self.pair.original):08X}"
        self.assertEqual(self.browser.element("expected").text,
                         f"It needs the original Japanese ROM: ZARVONA (Japan).gba, 1,048,576 bytes, CRC-32 {crc}. "
                         "Yours may be named differently.")
        self.assertEqual(self.browser.message(), "")
        self.assertIsNone(self.browser.icon())
        self.assertFalse(self.browser.save_offered())
        self.assertEqual(self.browser.overflow(), 0)
        self.browser.screenshot("web_desktop.png")

    def test_fits_a_phone_screen(self):
        self.browser.phone()
        self.open()
        self.assertEqual(self.browser.overflow(), 0, "the page is wider than the phone's screen")
        # The button is large enough for a finger.
        self.assertGreaterEqual(self.browser.height_of("label[for=rom]"), 44)
        self.browser.screenshot("web_phone.png")
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.overflow(), 0)
        self.browser.screenshot("web_phone_translated.png")

    def test_asks_nothing_of_any_server(self):
        self.open()
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.requests(), [], "the page loaded something from outside itself")
        self.assertEqual(self.browser.console_errors(), [])

    def test_works_from_the_keyboard_and_for_screen_readers(self):
        self.open()
        # The file input comes first in the focus order, named by its label.
        self.browser.press_tab()
        self.assertEqual(self.browser.focused(), "rom")
        self.assertEqual(self.browser.accessible_name("rom"), "Choose your ROM…")
        outcome = self.browser.element("outcome")
        self.assertEqual(outcome.get_attribute("role"), "status")
        self.assertEqual(outcome.get_attribute("aria-live"), "polite")
        self.browser.choose(self.pair.rom)
        # The message is in the live region; the download takes the focus, after the input.
        self.assertIn("Boing! Patching successful!", outcome.text)
        self.assertEqual(self.browser.focused(), "save")
        self.browser.press_tab(backwards=True)
        self.assertEqual(self.browser.focused(), "rom")

    def test_a_damaged_patch_is_reported_at_once(self):
        damaged = bytearray(open(self.pair.patch, "rb").read())
        damaged[len(damaged) // 2] ^= 0x40
        patch = self.pair.write("damaged.ups", bytes(damaged))
        page = os.path.join(self.scratch, "damaged.html")
        page_driver.make_page(patch, "ZARVONA (Japan).gba", page)
        self.open(page)
        self.assertEqual(self.browser.message(), CORRUPTED)
        self.assertEqual(self.browser.icon(), "failure")
        self.assertFalse(self.browser.element("rom").is_enabled())
        self.browser.screenshot("web_message_corrupted_patch.png")


class Patching(PageTest):
    def test_a_rom_chosen_through_the_file_input(self):
        self.open()
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertEqual(self.browser.icon(), "success")
        self.assertEqual(self.browser.focused(), "save")
        self.browser.screenshot("web_message_translated.png")
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)
        with open(self.pair.rom, "rb") as rom:
            self.assertTrue(rom.read() == self.pair.original, "the chosen file changed")

    def test_a_rom_already_patched_gives_the_original_back(self):
        self.open()
        self.browser.choose(self.pair.patched)
        name = "ZARVONA (Japan) translated.gba"
        self.assertEqual(self.browser.message(), original_message(name))
        self.assertEqual(self.browser.icon(), "success")
        self.browser.screenshot("web_message_original.png")
        self.assertSaved(name, self.pair.original)

    def test_a_rom_dropped_on_the_page(self):
        self.open()
        self.browser.drop(self.pair.rom)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)

    def test_one_file_after_another(self):
        self.open()
        self.browser.choose(self.pair.rom)
        first = self.browser.save_link()
        self.browser.choose(self.pair.patched)
        # The second output comes under a link of its own.
        self.assertNotEqual(self.browser.save_link(), first)
        self.assertSaved("ZARVONA (Japan) translated.gba", self.pair.original)
        # The same file twice in a row is taken twice.
        self.browser.choose(self.pair.patched)
        self.assertEqual(self.browser.jobs(), 3)

    def test_a_file_changed_after_it_was_chosen(self):
        self.open()
        changing = self.pair.write("changing.gba", self.pair.original)
        self.browser.drop(changing, change_first=True)
        self.assertRefused(UNREADABLE, "web_message_unreadable.png")

    def test_a_rom_of_32_mib_holds_each_image_once(self):
        big = Pair(tempfile.mkdtemp(prefix="big-", dir=self.scratch), size=32 * MIB, seed=5)
        self.open(big.page)
        for path, name, expected in ((big.rom, "ZARVONA (Japan).gba", big.translated),
                                     (big.archive("big.zip", [("ZARVONA (Japan).gba", big.original)],
                                                  zipfile.ZIP_STORED), "ZARVONA (Japan).gba", big.translated)):
            with self.subTest(path=os.path.basename(path)):
                self.browser.choose(path)
                self.assertSaved(name, expected)
                # The module's memory holds two images at a time (the ROM and the output, or
                # the archive and the ROM out of it) and the patch, never a third image.
                self.assertLess(self.browser.memory(), 3 * len(big.original))


class Archives(PageTest):
    def test_the_rom_inside_a_zip(self):
        self.open()
        cases = [
            ("deflated", "ZARVONA (Japan).zip", [("ZARVONA (Japan).gba", self.pair.original)], zipfile.ZIP_DEFLATED,
             "ZARVONA (Japan).gba"),
            ("stored, in a folder, beside a text", "rom.ZIP",
             [("readme.txt", b"Have fun"), ("roms/Zarvona.GBA", self.pair.original)], zipfile.ZIP_STORED,
             "Zarvona.GBA"),
            ("beside another game's ROM and macOS's extra data", "collection.zip",
             [("Other Game.gba", self.pair.translated[::-1]), ("__MACOSX/._ZARVONA.gba", b"\0\5\26\7"),
              ("ZARVONA.gba", self.pair.original)], zipfile.ZIP_DEFLATED, "ZARVONA.gba"),
        ]
        for case, archive, entries, method, name in cases:
            with self.subTest(case):
                self.browser.choose(self.pair.archive(archive, entries, method))
                self.assertEqual(self.browser.message(), translated_message(name))
                self.assertSaved(name, self.pair.translated)
        self.browser.screenshot("web_message_translated_zip.png")

    def test_a_zip_of_the_translated_rom_gives_the_original(self):
        self.open()
        self.browser.drop(self.pair.archive("patched.zip", [("translated.gba", self.pair.translated)]))
        self.assertEqual(self.browser.message(), original_message("translated.gba"))
        self.assertSaved("translated.gba", self.pair.original)


class Refusals(PageTest):
    def test_wrong_roms(self):
        self.open()
        changed = bytearray(self.pair.original)
        changed[5000] ^= 1
        cases = [
            ("one byte changed", self.pair.write("changed.gba", bytes(changed))),
            ("another size", self.pair.write("short.gba", self.pair.original[:-1])),
        ]
        for case, path in cases:
            with self.subTest(case):
                self.browser.choose(path)
                self.assertRefused(wrong_rom_message("1MB"), "web_message_wrong_rom.png")
        self.browser.choose(self.pair.archive("wrong.zip", [("wrong.gba", bytes(changed))]))
        self.assertRefused(wrong_archive_rom_message("1MB"), "web_message_wrong_rom_zip.png")

    def test_archives_without_a_usable_rom(self):
        self.open()
        archive = open(self.pair.archive("whole.zip", [("rom.gba", self.pair.original)]), "rb").read()
        encrypted = bytearray(open(self.pair.archive("encrypted.zip", [("rom.gba", self.pair.original)],
                                                     zipfile.ZIP_STORED), "rb").read())
        page_driver.mark_encrypted(encrypted)
        cases = [
            ("damaged", self.pair.write("damaged.zip", archive[:len(archive) // 2] + archive[len(archive) // 2 + 1:]),
             DAMAGED_ARCHIVE, "web_message_damaged_zip.png"),
            ("no ROM", self.pair.archive("none.zip", [("readme.txt", b"No ROM here")]), NO_ROM,
             "web_message_no_rom_zip.png"),
            ("two ROMs", self.pair.archive("two.zip", [("a.gba", self.pair.original), ("b.gba", self.pair.original)]),
             SEVERAL_ROMS, "web_message_several_roms_zip.png"),
            ("encrypted", self.pair.write("locked.zip", bytes(encrypted)), UNSUPPORTED_ARCHIVE,
             "web_message_unsupported_zip.png"),
        ]
        for case, path, message, shot in cases:
            with self.subTest(case):
                self.browser.choose(path)
                self.assertRefused(message, shot)

    def test_no_memory_for_the_file(self):
        # A browser whose WebAssembly memory stops at 64 MiB, and an archive larger than that.
        self.browser.quit()
        self.browser = page_driver.Browser(tempfile.mkdtemp(prefix="downloads-", dir=self.scratch),
                                           ["--js-flags=--wasm-max-mem-pages=1024"])
        self.open()
        huge = os.path.join(self.scratch, "huge.zip")
        with open(huge, "wb") as out:
            out.truncate(80 * MIB)
        self.browser.choose(huge)
        self.assertRefused(NO_MEMORY, "web_message_no_memory.png")


if __name__ == "__main__":
    unittest.main()
