#!/usr/bin/python3
"""zarvona-patcher.html in a browser engine, driven as a player uses it: the page opened
from file:// and served over http, a ROM chosen through its file input or dropped on it,
the download saved and compared with the translated image, every message seen, checked
by axe-core and photographed.

  page_test.py chromium|firefox|webkit [TestClass[.test_method] ...]

One browser of the engine serves every test of a class. Environment:
ZARVONA_PAGE_ENGINE, the folder with page_engine.js and page_engine.wasm;
ZARVONA_ARTIFACTS, where the screenshots go (web_<engine>_*.png). Needs Debian's
chromium and chromium-driver, firefox-esr, webkit2gtk-driver, xvfb, python3-selenium and
python3-websocket, and axe-core installed by scripts/deps; runs with Debian's python
(/usr/bin/python3).
"""

import html
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import gzip
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver  # noqa: E402

MIB = 1 << 20
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


ENGINE = None  # the engine under test, from the command line

NO_ENGINE = ("Error: this browser does not run the patcher in this page (WebAssembly is turned off or not "
             "available).\nPlease open this page in another browser, or use zarvona-patcher.exe on Windows.")
UNEXPECTED = ("Error: something went wrong in this page ({error}).\nPlease reload the page and try again, or use "
              "another browser, or zarvona-patcher.exe on Windows.")
DAMAGED_PAGE = "Error: this page is damaged.\nPlease download zarvona-patcher.html again."


def translated_message(name):
    return ("Boing! Patching successful!\nSave the translated ROM with the button below:\n"
            f"{name}\nThe file you chose was not changed.")


def original_message(name):
    return ("Boing! Patching successful!\n"
            "This ROM was already translated, so the patch turned it back into the original Japanese ROM.\n"
            f"The download below is that original ROM, not the translation:\n{name}\n"
            "The file you chose was not changed.")


# The size the ROM must have is said once, by the lines about the file given (facts).
WRONG_ROM = ("Error: this is not the original ZARVONA ROM file.\n"
             "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.")
WRONG_ARCHIVE_ROM = ("Error: no file in this .zip file is the original ZARVONA ROM that this patch needs.\n"
                     "Please make sure you have the original, unmodified Japanese ZARVONA ROM, and choose it again.")


def facts(content, original, it="Your file", kind=None):
    """What the page says of a refused file after its message: its kind, its size and
    CRC-32, and the original's."""
    return ((kind + "\n") if kind else "") + (
        f"{it}: {len(content):,} bytes, CRC-32 {zlib.crc32(content):08X}.\n"
        f"The ROM this patch needs: {len(original):,} bytes, CRC-32 {zlib.crc32(original):08X}.")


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

ENCRYPTED_ARCHIVE = ("Error: this %s file is protected by a password, so this page cannot unpack the ROM from it.\n"
                     "Please unpack the ROM with 7-Zip, giving it the password, and choose that file.")
TOO_DEEP = ("Error: the ROM lies too deep in this .7z file for this page to unpack it.\n"
            "Please unpack the ROM with 7-Zip first and choose that file.")
SPLIT_ARCHIVE = ("Error: this .7z file is only one part of an archive that was split into several parts.\n"
                 "Please join the parts into one .7z file (7-Zip does it with Combine Files on the first part) and "
                 "choose that file.")


class Pair:
    """A ROM of 1 MiB and its translation, 777 bytes longer, in a folder of their own,
    with the page made around the patch between them."""

    def __init__(self, folder, size=MIB, seed=22):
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

    def sevenzip(self, name, entries, *options):
        """A .7z archive of the entries, made by Debian's 7-Zip (7zz) with options; the
        path of its file (of its first part, for a split one)."""
        files = os.path.join(self.folder, name + ".files")
        shutil.rmtree(files, ignore_errors=True)
        for entry_name, content in entries:
            os.makedirs(os.path.dirname(os.path.join(files, entry_name)), exist_ok=True)
            with open(os.path.join(files, entry_name), "wb") as out:
                out.write(content)
        path = os.path.join(self.folder, name)
        subprocess.run(["7zz", "a", "-bd", "-bso0", "-bsp0", *options, path, *[e for e, _ in entries]], cwd=files,
                       check=True)
        shutil.rmtree(files)
        return path + ".001" if any(o.startswith("-v") for o in options) else path


class PageTest(unittest.TestCase):
    pair = None
    browser = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zarvona-page-")
        try:
            cls.pair = Pair(cls.scratch)
            cls.browser = page_driver.launch(ENGINE, os.path.join(cls.scratch, "downloads"))
        except BaseException:
            shutil.rmtree(cls.scratch, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.browser:
            cls.browser.quit()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def open(self, page=None):
        self.browser.open(page or self.pair.page)

    def variant(self, name, change):
        """A copy of the pair's page with change applied to its text; its path."""
        with open(self.pair.page, encoding="utf-8") as source:
            text = source.read()
        changed = change(text)
        self.assertNotEqual(changed, text, f"{name}: the change found nothing to change")
        path = os.path.join(self.scratch, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write(changed)
        return path

    def shot(self, name):
        self.browser.screenshot(f"web_{ENGINE}_{name}.png")

    def assertAccessible(self, contrast=True):
        self.assertEqual(self.browser.accessibility_violations(contrast), [])

    def assertSaved(self, name, content):
        self.assertEqual(self.browser.save_name(), name)
        self.assertEqual(self.browser.text("save"), f"Save {name}")
        saved = self.browser.save(len(content))
        self.assertEqual(os.path.basename(saved), name)
        with open(saved, "rb") as made:
            self.assertTrue(made.read() == content, "the download is not the expected image")

    def assertRefused(self, message, shot, chosen=None):
        self.assertEqual(self.browser.message(), message)
        # The file's name stays beside the chooser, which is emptied for the next one.
        if chosen:
            self.assertTrue(self.browser.shown("chosen"))
            self.assertEqual(self.browser.text("chosen"), f"Your file: {os.path.basename(chosen)}")
        self.assertEqual(self.browser.icon(), "failure")
        self.assertFalse(self.browser.save_offered())
        # The player can go on with another file at once, from the keyboard too: the focus
        # is on the next try, after the message, which it is described by; the message's
        # headline is in view.
        self.assertTrue(self.browser.enabled("rom"))
        self.assertEqual(self.browser.focused(), "again")
        self.assertTrue(self.browser.shown("again"))
        self.assertTrue(self.browser.below("outcome", "again"))
        self.assertEqual(self.browser.description("again"), self.browser.message().replace("\n", " "))
        self.assertTrue(self.browser.headline_in_view(), "the refusal's headline is out of view")
        self.assertAccessible()
        self.shot(shot)

    def assertUnable(self, message, shot):
        """The page could not start: it says why, with the failure icon, and takes no file;
        the chooser shows no busy cursor."""
        self.assertEqual(self.browser.message(), message)
        self.assertEqual(self.browser.icon(), "failure")
        self.assertFalse(self.browser.enabled("rom"))
        self.assertEqual(
            self.browser.script("return getComputedStyle(document.querySelector('label[for=rom]')).cursor"),
            "not-allowed")
        self.shot(shot)


class Loading(PageTest):
    def test_names_the_rom_it_expects_at_a_desktop_size(self):
        self.open()
        crc = zlib.crc32(self.pair.original)
        # A checksum of 2^31 or more, which the page must not show as a negative number.
        self.assertGreaterEqual(crc, 0x80000000)
        self.assertEqual(self.browser.text("expected"),
                         f"It needs the original Japanese ROM: ZARVONA (Japan).gba, 1,048,576 bytes, CRC-32 {crc:08X}. "
                         "Yours may be named differently.")
        self.assertEqual(self.browser.message(), "")
        self.assertIsNone(self.browser.icon())
        self.assertFalse(self.browser.save_offered())
        self.assertEqual(self.browser.overflow(), 0)
        self.assertAccessible()
        self.shot("desktop")

    def test_takes_the_kinds_of_file_the_job_takes(self):
        # The ROM and every archive kind the module reads, from its one list of kinds.
        self.open()
        self.assertEqual(self.browser.script("return document.getElementById('rom').accept;"),
                         ".gba,.zip,.7z,.gz,application/zip,application/x-7z-compressed,application/gzip")
        self.assertEqual(self.browser.text("drop-hint"), "or drop your .gba file, or the .zip, .7z or .gz file that holds it, here")

    def test_names_a_rom_whose_name_holds_html(self):
        name = 'Zarvona & "Friends" <Japan> \'Rev 1\'.gba'
        page = os.path.join(self.scratch, "named.html")
        page_driver.make_page(self.pair.patch, name, page)
        self.open(page)
        self.assertTrue(self.browser.text("expected").startswith(f"It needs the original Japanese ROM: {name}, "),
                        self.browser.text("expected"))

    def test_fits_a_phone_screen(self):
        self.browser.phone()
        self.addCleanup(self.browser.desktop)
        self.open()
        self.assertEqual(self.browser.overflow(), 0, "the page is wider than the phone's screen")
        # The button is large enough for a finger.
        self.assertGreaterEqual(self.browser.height_of("label[for=rom]"), 44)
        self.shot("phone")
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.overflow(), 0)
        self.shot("phone_translated")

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
        # Firefox's name for a file input adds its own words to the label's, and no name
        # that its WebDriver BiDi matches for the visually hidden one: there the label
        # is checked as the element that names the input.
        if ENGINE == "firefox":
            self.assertEqual(self.browser.script("return document.getElementById('rom').labels[0].textContent"),
                             "Choose your ROM…")
        else:
            self.assertTrue(self.browser.named("rom", "Choose your ROM…"))
        self.assertEqual(self.browser.script("return document.getElementById('outcome').getAttribute('role')"),
                         "status")
        self.assertEqual(self.browser.script("return document.getElementById('outcome').getAttribute('aria-live')"),
                         "polite")
        self.browser.choose(self.pair.rom)
        # The message is in the live region; Save, a button as the message calls it, takes
        # the focus, after the input.
        self.assertIn("Boing! Patching successful!", self.browser.text("outcome"))
        self.assertEqual(self.browser.focused(), "save")
        self.assertEqual(self.browser.script("return document.getElementById('save').localName"), "button")
        self.assertTrue(self.browser.named("save", "Save ZARVONA (Japan).gba"))
        self.browser.press_tab(backwards=True)
        self.assertEqual(self.browser.focused(), "rom")

    def test_a_damaged_patch_is_reported_at_once(self):
        with open(self.pair.patch, "rb") as whole:
            damaged = bytearray(whole.read())
        damaged[len(damaged) // 2] ^= 0x40
        patch = self.pair.write("damaged.ups", bytes(damaged))
        page = os.path.join(self.scratch, "damaged.html")
        page_driver.make_page(patch, "ZARVONA (Japan).gba", page)
        self.open(page)
        self.assertUnable(CORRUPTED, "message_corrupted_patch")

    def test_a_page_cut_short_says_so(self):
        # The texts of the engine and of the patch decode to the lengths the page maker
        # recorded, or the page says it is damaged: neither a module that cannot compile
        # nor a patch whose checksum fails passes for it.
        def carrier(identifier, edit):
            """The page with the base64 text of the carrier element edited."""
            def change(text):
                start = text.index(">", text.index(f'<script id="{identifier}"')) + 1
                end = text.index("</script>", start)
                return text[:start] + edit(text[start:end]) + text[end:]
            return change

        def without_set_from_base64(change):
            return lambda text: change(text).replace(
                "<script>", "<script>delete Uint8Array.prototype.setFromBase64;</script>\n<script>", 1)

        cut = lambda encoded: encoded[:-8]  # noqa: E731
        cases = [
            ("engine cut short", carrier("engine-wasm", cut)),
            ("patch cut short", carrier("patch", cut)),
            ("engine cut short, decoded by atob", without_set_from_base64(carrier("engine-wasm", cut))),
            ("a letter outside base64 in the patch", carrier("patch", lambda encoded: encoded[:-4] + "AA*A")),
            ("more bytes in the copies than recorded", carrier("copies", lambda encoded: encoded + "AAAA")),
        ]
        for case, change in cases:
            with self.subTest(case):
                self.open(self.variant("cut.html", change))
                self.assertUnable(DAMAGED_PAGE, "message_damaged_page")

    def test_without_webassembly_the_page_says_so(self):
        cases = [
            ("a policy that refuses WebAssembly", lambda text: text.replace(" 'wasm-unsafe-eval'", "", 1)),
            ("no WebAssembly at all", lambda text: text.replace(
                "<script>", "<script>delete globalThis.WebAssembly;</script>\n<script>", 1)),
        ]
        for case, change in cases:
            with self.subTest(case):
                self.open(self.variant("no-webassembly.html", change))
                self.assertUnable(NO_ENGINE, "message_no_webassembly")
                self.assertAccessible()

    def test_a_failure_the_page_did_not_expect_is_said_and_the_page_goes_on(self):
        # A browser whose Blob fails: the job ends with the browser's words for it.
        self.open(self.variant("no-blob.html", lambda text: text.replace(
            "<script>", "<script>window.Blob = function () { throw new Error('no Blob here'); };</script>\n<script>",
            1)))
        for path in (self.pair.rom, self.pair.patched):
            self.browser.choose(path)
            self.assertRefused(UNEXPECTED.format(error="Error: no Blob here"), "message_unexpected")

    def test_a_worker_that_breaks_mid_job_is_said_and_the_page_goes_on(self):
        # The page's worker fails its first job where nothing in it catches the error.
        self.open(self.variant("breaking-worker.html", lambda text: text.replace(
            "<script>", "<script>self.zarvonaWorkerFails = true;</script>\n<script>", 1)))
        if not self.browser.jobs_in_worker():
            self.skipTest("this engine runs the page's jobs without a worker")
        self.browser.choose(self.pair.rom)
        said = self.browser.message()
        before, after = UNEXPECTED.split("{error}")
        self.assertTrue(said.startswith(before) and said.endswith(after) and "the worker broke" in said, said)
        self.assertRefused(said, "message_worker_broke", self.pair.rom)
        # The next file is patched as ever.
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)

    def test_buttons_keep_their_border_in_forced_colours(self):
        if ENGINE != "chromium":
            self.skipTest("only Chromium emulates forced colours for a test")
        self.browser.forced_colours()
        self.addCleanup(self.browser.normal_colours)
        self.open()
        self.browser.choose(self.pair.rom)
        for selector in ("label[for=rom]", "#save"):
            with self.subTest(selector):
                border = self.browser.script(
                    "const style = getComputedStyle(document.querySelector(arguments[0])); "
                    "return [style.borderTopStyle, parseFloat(style.borderTopWidth), style.borderTopColor, "
                    "style.backgroundColor]", selector)
                self.assertEqual(border[0], "solid")
                self.assertGreater(border[1], 1)
                self.assertNotEqual(border[2], border[3], "the border is the colour of the button")
        self.shot("forced_colours")
        self.assertAccessible(contrast=False)


class Words(PageTest):
    """Every word of the page comes from the catalogue, written into it when it is made."""

    def words(self):
        with open(os.path.join(page_driver.ENGINE, "page_words.json"), encoding="utf-8") as source:
            return json.load(source)

    def test_the_page_says_the_catalogues_words(self):
        # A catalogue whose every page text is marked, and a third archive kind: the page
        # made with it shows the marked words everywhere, and nothing else.
        words = self.words()
        words["texts"] = {key: f"«{text}»" for key, text in words["texts"].items()}
        words["archive_kinds"] = words["archive_kinds"] + [".xyz"]
        engine = os.path.join(self.scratch, "engine")
        os.makedirs(engine, exist_ok=True)
        for name in ("page_engine.js", "page_engine.wasm"):
            shutil.copy(os.path.join(page_driver.ENGINE, name), engine)
        with open(os.path.join(engine, "page_words.json"), "w", encoding="utf-8") as out:
            json.dump(words, out)
        page = os.path.join(self.scratch, "marked.html")
        page_driver.make_page(self.pair.patch, "ZARVONA (Japan).gba", page, engine=engine)
        self.open(page)
        said = lambda key, **fills: re.sub(r"\{([a-z_]+)\}", lambda m: fills.get(m.group(1), m.group(0)),  # noqa: E731
                                           words["texts"][key])
        kinds = words["archive_kinds"]
        listed = ", ".join(kinds[:-1]) + " " + said("page.hint.or") + " " + kinds[-1]
        crc = f"{zlib.crc32(self.pair.original):08X}"
        expected = {
            "title": said("page.title"),
            "h1": said("page.heading"),
            "main > p:not([id])": said("page.intro"),
            "#expected": said("page.expectedRom", file="ZARVONA (Japan).gba", bytes="1,048,576", crc=crc),
            "label[for=rom]": said("page.choose"),
            "#again": said("page.choose"),
            "#drop-hint": said("page.hint", kind=listed),
            "footer": said("page.footer", version=self.browser.script(
                "return document.querySelector('footer').textContent.match(/[0-9]+[.][0-9]+[.][0-9]+/)[0]")),
        }
        for selector, text in expected.items():
            with self.subTest(selector):
                self.assertEqual(self.browser.script("return document.querySelector(arguments[0]).textContent",
                                                     selector), text)
        self.assertEqual(self.browser.script("return document.querySelector('noscript').textContent"),
                         f'<p class="message">{html.escape(said("page.noScript"))}</p>')
        self.assertEqual(self.browser.script("return document.querySelector('.banner').alt"), said("page.title"))
        # The script's words too: around a job, and where the page cannot start.
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.text("save"), said("page.save", file="ZARVONA (Japan).gba"))
        self.assertEqual(self.browser.script("return document.getElementById('chosen').textContent"),
                         said("page.chosen", file="ZARVONA (Japan).gba"))
        cut = os.path.join(self.scratch, "marked-cut.html")
        with open(page, encoding="utf-8") as source, open(cut, "w", encoding="utf-8") as out:
            out.write(source.read().replace('data-length="', 'data-length="1', 1))
        self.open(cut)
        self.assertEqual(self.browser.message(), said("script.damagedPage"))

    def entry_points(self, page):
        """The entry points of the module that the page carries, as the page's script
        finds them once the module has started."""
        self.open(page)
        return self.browser.script("""
            const text = document.getElementById('engine-wasm').textContent.trim();
            const binary = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
            const engine = await createPageEngine({ wasmBinary: binary });
            return Object.keys(engine).filter((name) => name.startsWith('_page_')).sort();""")

    def test_the_players_module_holds_no_baseline(self):
        # The module of the players' page, against the benchmark's own build of it.
        shipped = self.entry_points(self.pair.page)
        self.assertIn("_page_run", shipped)
        self.assertEqual([name for name in shipped if "baseline" in name], [])
        bench = os.path.join(self.scratch, "bench.html")
        page_driver.make_page(self.pair.patch, "ZARVONA (Japan).gba", bench,
                              engine=os.path.join(page_driver.ENGINE, "bench"))
        measured = self.entry_points(bench)
        self.assertIn("_page_run", measured)
        self.assertIn("_page_baseline_begin", measured)
        self.assertIn("_page_baseline_run", measured)

    def test_no_kinds_ending_is_typed_in_the_template(self):
        with open(os.path.join(ROOT, "web", "page", "patcher.html"), encoding="utf-8") as source:
            template = source.read()
        for kind in self.words()["archive_kinds"] + [".gba"]:
            self.assertNotIn(kind, template)


class Screens(PageTest):
    """The outcome in view on every screen the page is designed for."""

    def sizes(self):
        # Chromium at every size; the others on a phone.
        return page_driver.SCREENS if ENGINE == "chromium" else {"390x844": page_driver.SCREENS["390x844"]}

    def test_the_outcome_comes_into_view(self):
        self.addCleanup(self.browser.desktop)
        web = b"<!DOCTYPE html><html><head><title>Download</title></head><body>Try again</body></html>\n" * 9
        saved_page = self.pair.write("download.gba", web)
        for size, (width, height, scale) in self.sizes().items():
            with self.subTest(size):
                self.browser.screen(width, height, scale)
                self.open()
                self.assertEqual(self.browser.overflow(), 0)
                # On a phone the button is on the first screen, whole.
                if width < 600:
                    self.assertTrue(self.browser.in_view("label[for=rom]"), "the button is cut by the screen's end")
                self.assertAccessible()
                self.shot(f"screen_{size}_start")
                # A saved web page chosen as the ROM: the headline of its refusal in view,
                # the next try after it (assertRefused).
                self.browser.choose(saved_page)
                self.assertRefused(WRONG_ROM + "\n" + facts(web, self.pair.original, kind=(
                    "Your file is a web page, not a ROM: the download went wrong (a phone or a site saved a page in "
                    "its place).")), f"screen_{size}_refused", saved_page)
                self.assertEqual(self.browser.overflow(), 0)
                # The ROM: the success and its Save wholly in view.
                self.browser.choose(self.pair.rom)
                self.assertEqual(self.browser.focused(), "save")
                self.assertTrue(self.browser.in_view("#save"), "Save is not wholly in view")
                self.assertTrue(self.browser.headline_in_view() or height < 500,
                                "the success's headline is out of view")
                self.assertFalse(self.browser.shown("again"))
                self.assertAccessible()
                self.shot(f"screen_{size}_translated")

    def test_the_focus_never_falls_to_the_body_during_a_job(self):
        big = Patching.big_pair(self)
        self.open(big.page)
        self.browser.press_tab()
        self.assertEqual(self.browser.focused(), "rom")
        self.browser.watch_focus()
        self.browser.choose(big.rom)
        seen = self.browser.watched_focus()
        self.assertIn("section#outcome", seen)
        self.assertEqual([held for held in seen if not held.endswith(("#rom", "#outcome", "#save"))], [])

    def test_the_chooser_is_described_without_an_empty_file(self):
        self.open()
        hint, expected = self.browser.text("drop-hint"), self.browser.text("expected")
        self.assertEqual(self.browser.description("rom"), f"{hint} {expected}")
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.description("rom"), f"Your file: ZARVONA (Japan).gba {hint} {expected}")


class Patching(PageTest):
    CANCELLED = "Patching was cancelled. Nothing was saved, and the file you chose was not changed."

    def slow_job(self, pieces, pause):
        """From here on, the page's jobs read their file in that many pieces, each after a
        pause of that many milliseconds; what the progress shows and the live region says
        is recorded at every frame and change."""
        self.browser.script("""
            globalThis.zarvonaSlowSource = { piece: Math.ceil(arguments[0] / arguments[1]), pause: arguments[2] };
            window.zarvonaBar = [];
            window.zarvonaSaid = [];
            const bar = document.getElementById('progress');
            const frame = () => {
              if (!document.getElementById('progress-box').hidden) zarvonaBar.push(bar.value);
              requestAnimationFrame(frame);
            };
            requestAnimationFrame(frame);
            const said = document.getElementById('progress-said');
            new MutationObserver(() => { if (said.textContent) zarvonaSaid.push(said.textContent); })
              .observe(said, { childList: true, characterData: true, subtree: true });""",
                            len(self.pair.original), pieces, pause)

    def test_a_long_job_shows_its_progress_rising(self):
        self.open()
        self.slow_job(40, 40)
        self.browser.press_tab()
        self.assertEqual(self.browser.focused(), "rom")
        self.browser.watch_focus()
        self.browser.set_files("rom", os.path.abspath(self.pair.rom))
        self.browser.wait(lambda: self.browser.script(
            "return zarvonaBar.some((value) => value > 2000 && value < 8000)"), "the bar halfway")
        self.assertEqual(self.browser.text("progress-step"), "Reading the ROM...")
        self.assertTrue(self.browser.named("progress", "Reading the ROM..."))
        self.assertEqual(self.browser.shown("cancel"), self.browser.jobs_in_worker())
        self.assertAccessible()
        self.shot("long_job")
        self.browser.wait(lambda: self.browser.jobs() >= 1, "the job's end")
        bar = self.browser.script("return zarvonaBar")
        self.assertEqual(bar, sorted(bar), "the bar went back")
        self.assertGreater(len(set(bar)), 3, "the bar did not rise")
        # Said at each quarter and step, not at each percent.
        said = self.browser.script("return zarvonaSaid")
        self.assertGreaterEqual(len(said), 2)
        self.assertLessEqual(len(said), 8, said)
        self.assertTrue(all(text.startswith(("Reading the ROM... ", "Patching... ", "Making the patched ROM... "))
                            for text in said), said)
        self.assertFalse(self.browser.shown("progress-box"))
        # The download itself is the short job's: each one the test saves takes WebKit's
        # window a little smaller.
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertEqual(self.browser.save_name(), "ZARVONA (Japan).gba")
        seen = self.browser.watched_focus()
        self.assertEqual([held for held in seen if not held.endswith(("#rom", "#outcome", "#cancel", "#save"))], [])

    def test_cancel_during_a_long_job(self):
        self.open()
        if not self.browser.jobs_in_worker():
            self.skipTest("only a job in the page's worker can be cancelled")
        # The worker the cancel ends, seen ending.
        self.browser.script("""
            window.zarvonaEnded = 0;
            const end = Worker.prototype.terminate;
            Worker.prototype.terminate = function () { zarvonaEnded++; return end.call(this); };""")
        for ended, how in enumerate(("click", "escape"), start=1):
            with self.subTest(how=how):
                self.slow_job(200, 40)
                done = self.browser.jobs()
                self.browser.set_files("rom", os.path.abspath(self.pair.rom))
                self.browser.wait(lambda: self.browser.shown("cancel"), "Cancel")
                # Cancel holds the focus: Enter or Escape ends the job.
                self.assertEqual(self.browser.focused(), "cancel")
                self.assertTrue(self.browser.named("cancel", "Cancel"))
                if how == "click":
                    self.browser.click("cancel")
                else:
                    self.browser.press_escape()
                self.browser.wait(lambda: self.browser.jobs() > done, "the cancelled job's end")
                self.assertEqual(self.browser.message(), self.CANCELLED)
                self.assertEqual(self.browser.script("return zarvonaEnded"), ended)
                self.assertEqual(self.browser.icon(), None)
                self.assertFalse(self.browser.save_offered())
                self.assertFalse(self.browser.shown("progress-box"))
                self.assertTrue(self.browser.enabled("rom"))
                self.assertEqual(self.browser.focused(), "again")
                self.assertAccessible()
                with open(self.pair.rom, "rb") as rom:
                    self.assertTrue(rom.read() == self.pair.original, "the chosen file changed")
                # A fresh worker takes the next file.
                self.browser.script("delete globalThis.zarvonaSlowSource")
                self.browser.choose(self.pair.rom)
                self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
                self.assertEqual(self.browser.save_name(), "ZARVONA (Japan).gba")

    def test_a_rom_chosen_through_the_file_input(self):
        self.open()
        self.assertFalse(self.browser.shown("chosen"))
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertEqual(self.browser.icon(), "success")
        self.assertEqual(self.browser.focused(), "save")
        # The chosen file stays named, for the eye and with the chooser for a screen reader.
        self.assertTrue(self.browser.shown("chosen"))
        self.assertEqual(self.browser.text("chosen"), "Your file: ZARVONA (Japan).gba")
        self.assertIn("chosen", self.browser.script("return document.getElementById('rom').getAttribute("
                                                    "'aria-describedby')").split())
        self.assertAccessible()
        self.shot("message_translated")
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)
        with open(self.pair.rom, "rb") as rom:
            self.assertTrue(rom.read() == self.pair.original, "the chosen file changed")

    def test_a_rom_already_patched_gives_the_original_back(self):
        self.open()
        self.browser.choose(self.pair.patched)
        name = "ZARVONA (Japan) translated.gba"
        self.assertEqual(self.browser.message(), original_message(name))
        self.assertEqual(self.browser.icon(), "success")
        self.shot("message_original")
        self.assertSaved(name, self.pair.original)

    def test_a_rom_dropped_on_the_page(self):
        self.open()
        self.browser.drop(self.pair.rom)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)

    def test_a_trimmed_or_over_dumped_rom_gives_the_whole_image(self):
        # 1 MiB of which 600,000 bytes are data and the rest 0xFF padding, as cartridge
        # dumps are: a trimmed copy and a mirrored dump of it are that ROM.
        original = bytearray(self.pair.original[:600000]) + b"\xff" * (MIB - 600000)
        translated = bytearray(original)
        for at in range(0x80, 600000, 4099):
            translated[at] ^= 0x42
        folder = os.path.join(self.scratch, "copies")
        os.makedirs(folder, exist_ok=True)
        patch = os.path.join(folder, "zarvona.ups")
        with open(patch, "wb") as out:
            out.write(page_driver.ups_patch(bytes(original), bytes(translated)))
        page = os.path.join(folder, "zarvona-patcher.html")
        page_driver.make_page(patch, "ZARVONA (Japan).gba", page)
        self.open(page)
        cases = [
            ("trimmed", "trimmed.gba", original[:600000],
             "Your ROM was a trimmed copy: the download has its full size again (1MB)."),
            ("mirrored", "mirrored.gba", original + original,
             "Your ROM held the game more than once; the download holds it once."),
        ]
        for case, name, content, line in cases:
            with self.subTest(case):
                path = os.path.join(folder, name)
                with open(path, "wb") as out:
                    out.write(bytes(content))
                self.browser.choose(path)
                message = translated_message(name).split("\n")
                self.assertEqual(self.browser.message(), "\n".join(message[:1] + [line] + message[1:]))
                self.assertEqual(self.browser.icon(), "success")
                self.assertSaved(name, bytes(translated))
                self.shot(f"message_{case}")

    def test_the_copies_the_team_knows(self):
        # A page made as the release makes it, with two copies the team knows: another
        # revision of the game and an older build of the translation, each turned into
        # the original by its bridge and then translated.
        original = bytearray(self.pair.original)
        page_driver.give_gba_header(original, b"AZVJ")
        revision = bytearray(original)
        revision[0xBC] = 1
        page_driver.give_gba_header_complement(revision)
        for at in range(0x4000, len(revision), 65537):
            revision[at] ^= 0x5A
        older = bytearray(self.pair.translated[:len(original) + 300])
        for at in range(0x200, len(older), 9973):
            older[at] ^= 0x21
        bad_dump = bytearray(original)
        bad_dump[len(bad_dump) // 3] ^= 0x08
        folder = os.path.join(self.scratch, "known")
        os.makedirs(folder, exist_ok=True)
        write = lambda name, content: self.pair.write(os.path.join("known", name), bytes(content))  # noqa: E731
        patch = write("zarvona.ups", page_driver.ups_patch(bytes(original), self.pair.translated))
        listed = page_driver.known_copies(bytes(original), [("Revision 1", revision),
                                                            ("Version 1.0 of the translation", older)])
        copies = write("zarvona.copies", listed)
        page = os.path.join(folder, "zarvona-patcher.html")
        page_driver.make_page(patch, "ZARVONA (Japan).gba", page, copies)
        # One byte of a label changed: the list's checksum fails.
        damaged = bytearray(listed)
        damaged[listed.index(b"Revision 1")] ^= 0x20
        damaged_page = os.path.join(folder, "damaged-copies.html")
        page_driver.make_page(patch, "ZARVONA (Japan).gba", damaged_page, write("damaged.copies", damaged))
        rev1 = write("ZARVONA (Japan) (Rev 1).gba", revision)
        old = write("zarvona-1.0.gba", older)
        bad = write("ZARVONA (Japan) [b].gba", bad_dump)
        rom = write("ZARVONA (Japan).gba", original)

        def bridged(name, label):
            lines = translated_message(name).split("\n")
            return "\n".join(lines[:1] + [f"Your ROM was {label}: it was first turned into the original Japanese "
                                          "ROM, then translated."] + lines[1:])

        self.open(page)
        self.assertIn("Its header names ZARVONA (AZVJ), for Japan, revision 0.", self.browser.text("expected"))
        for case, path, label in [("another revision", rev1, "Revision 1"),
                                  ("an older translation", old, "Version 1.0 of the translation")]:
            with self.subTest(case):
                self.browser.choose(path)
                self.assertEqual(self.browser.message(), bridged(os.path.basename(path), label))
                self.assertEqual(self.browser.icon(), "success")
                self.assertAccessible()
                self.shot("message_known_copy_" + case.split()[-1])
                self.assertSaved(os.path.basename(path), self.pair.translated)
        with self.subTest("a bad dump"):
            self.browser.choose(bad)
            self.assertRefused(
                WRONG_ROM + "\n" + facts(bytes(bad_dump), bytes(original), kind=(
                    "Your file is the Game Boy Advance game ZARVONA (AZVJ), for Japan, revision 0.\n"
                    "That is this game with the right header and size, but other bytes: a modified copy (an intro "
                    "added, a tool's changes) or a bad dump.")), "message_known_copies_bad_dump", bad)
        with self.subTest("a damaged list of copies"):
            self.open(damaged_page)
            self.browser.choose(rom)
            self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
            self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)
            self.browser.choose(rev1)
            self.assertRefused(
                WRONG_ROM.split("\n")[0] + "\nThe list of the other copies in this page is damaged: download "
                "zarvona-patcher.html again.\n" + WRONG_ROM.split("\n")[1] + "\n" +
                facts(bytes(revision), bytes(original),
                      kind="Your file is the Game Boy Advance game ZARVONA (AZVJ), for Japan, revision 1."),
                "message_known_copies_damaged", rev1)

    def test_a_file_dropped_during_a_job_is_not_taken(self):
        self.open()
        # The second drop comes while the first file is still being read.
        self.browser.take_files([self.pair.rom, self.pair.write("short.gba", self.pair.original[:-1])])
        self.browser.drop_taken(2)
        self.browser.wait(lambda: self.browser.jobs() >= 1, "the first job")
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertEqual(self.browser.jobs(), 1)
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)

    def test_one_file_after_another(self):
        self.open()
        self.browser.choose(self.pair.rom)
        self.browser.choose(self.pair.patched)
        # The second output is the one saved.
        self.assertSaved("ZARVONA (Japan) translated.gba", self.pair.original)
        # The same file twice in a row is taken twice.
        self.browser.choose(self.pair.patched)
        self.assertEqual(self.browser.jobs(), 3)

    def test_a_file_changed_after_it_was_chosen(self):
        def newer(path):
            stamp = os.stat(path).st_mtime + 60
            os.utime(path, (stamp, stamp))

        # Firefox reads a file whose time changed but whose bytes did not as it is.
        cases = [("removed", os.remove)] + ([] if ENGINE == "firefox" else [("touched", newer)])
        for case, change in cases:
            with self.subTest(case):
                self.open()
                changing = self.pair.write("changing.gba", self.pair.original)
                self.browser.drop(changing, before=change)
                # Its size as the browser gave it when it was chosen; not read whole.
                self.assertRefused(UNREADABLE + f"\nYour file: {len(self.pair.original):,} bytes (its CRC-32 was not "
                                   "computed).\nThe ROM this patch needs: 1,048,576 bytes, CRC-32 "
                                   f"{zlib.crc32(self.pair.original):08X}.", "message_unreadable", changing)

    def test_served_over_http(self):
        # As a team's web host serves it, for phones, whose browsers run no page opened
        # from a file: the page asks its server for nothing but itself.
        server = page_driver.Server(self.scratch)
        self.addCleanup(server.stop)
        self.open(server.address("zarvona-patcher.html"))
        self.browser.choose(self.pair.rom)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)
        self.browser.drop(self.pair.archive("served.zip", [("ZARVONA (Japan).gba", self.pair.original)]))
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)
        self.assertEqual(server.asked, ["/zarvona-patcher.html"])
        self.assertEqual(self.browser.requests(), [], "the page loaded something from outside itself")

    big = None

    @staticmethod
    def big_pair(test):
        """The pair of 32 MiB, made once for every test of the run that needs it."""
        if not Patching.big or not os.path.isdir(Patching.big.folder):
            Patching.big = Pair(tempfile.mkdtemp(prefix="big-", dir=test.scratch), size=32 * MIB, seed=5)
        return Patching.big

    def test_a_rom_of_32_mib_holds_each_image_once(self):
        big = self.big_pair(self)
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


    def test_the_page_paints_while_a_job_runs(self):
        # The job runs in the page's worker, made from the page's own scripts, from file://
        # and over http alike.
        server = page_driver.Server(self.scratch)
        self.addCleanup(server.stop)
        for page in (self.pair.page, server.address("zarvona-patcher.html")):
            with self.subTest(page=page):
                self.open(page)
                self.assertTrue(self.browser.jobs_in_worker())
        if ENGINE != "chromium":
            self.skipTest("only Chromium slows the page's thread for a test")
        # A low-end phone: the main thread 6 times slower (the worker is not). No task of
        # the main thread during the job is long enough to be felt, and the busy state
        # keeps painting.
        big = self.big_pair(self)
        self.browser.throttle(6)
        self.addCleanup(self.browser.throttle, 1)
        self.browser.phone()
        self.addCleanup(self.browser.desktop)
        self.open(big.page)
        self.browser.watch_main_thread()
        self.browser.choose(big.rom)
        self.assertSaved("ZARVONA (Japan).gba", big.translated)
        longest, frames = self.browser.main_thread_during_last_job()
        print(f"\nthrottled 6x: longest task of the main thread during the job {longest:.0f} ms, "
              f"{frames} frames painted", file=sys.stderr)
        self.assertLess(longest, 100)
        self.assertGreaterEqual(frames, 3)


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
        self.shot("message_translated_zip")

    def test_the_rom_inside_a_7z(self):
        self.open()
        # 7-Zip's defaults (a solid LZMA2 block), the ROM in a folder after a text; chosen.
        chosen = self.pair.sevenzip("ZARVONA (Japan).7z", [("readme.txt", b"Have fun\n" * 100),
                                                           ("roms/ZARVONA (Japan).gba", self.pair.original)])
        self.browser.choose(chosen)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)
        self.shot("message_translated_7z")
        # PPMd, a Japanese name, in upper case; dropped.
        japanese = "\u30bc\u30eb\u30dc\u30ca.gba"
        dropped = self.pair.sevenzip("DROPPED.7Z", [(japanese, self.pair.original)], "-m0=PPMd")
        self.browser.drop(dropped)
        self.assertEqual(self.browser.message(), translated_message(japanese))
        self.assertSaved(japanese, self.pair.translated)

    def test_the_rom_gzipped(self):
        self.open()
        # Named by the gzip header (Python's gzip writes the file's name without .gz).
        named = os.path.join(self.pair.folder, "ZARVONA (Japan).gba.gz")
        with gzip.GzipFile(named, "wb", mtime=0) as out:
            out.write(self.pair.original)
        self.browser.choose(named)
        self.assertEqual(self.browser.message(), translated_message("ZARVONA (Japan).gba"))
        self.assertSaved("ZARVONA (Japan).gba", self.pair.translated)
        self.shot("message_translated_gz")
        # Without a name in its header: the file's without .gz; dropped.
        unnamed = self.pair.write("Zarvona.GBA.gz", gzip.compress(self.pair.original, mtime=0))
        self.browser.drop(unnamed)
        self.assertEqual(self.browser.message(), translated_message("Zarvona.GBA"))
        self.assertSaved("Zarvona.GBA", self.pair.translated)
        # Two members, the ROM twice: damaged, as one cut short is.
        whole = gzip.compress(self.pair.original, mtime=0)
        for case, content in [("two members", whole + whole), ("cut short", whole[:len(whole) // 2])]:
            with self.subTest(case):
                path = self.pair.write(case.replace(" ", "_") + ".gba.gz", content)
                self.browser.choose(path)
                # The .gz's own size and CRC-32: the page holds it whole.
                self.assertRefused(DAMAGED_ARCHIVE.replace(".zip", ".gz") + "\n" + facts(content, self.pair.original),
                                   "message_damaged_gz", path)

    def test_a_zip_of_the_translated_rom_gives_the_original(self):
        self.open()
        self.browser.drop(self.pair.archive("patched.zip", [("translated.gba", self.pair.translated)]))
        self.assertEqual(self.browser.message(), original_message("translated.gba"))
        self.assertSaved("translated.gba", self.pair.original)


def file_bytes(path):
    """The bytes of the file at path."""
    with open(path, "rb") as made:
        return made.read()


def zip_of_records_taking_turns(path, length, count):
    """A .zip of two deflated entries of length zeros whose central records take turns,
    a, b, a, b..., until there are count of them, all pointing at the two entries' data."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as packed:
        for name in ("a.gba", "b.gba"):
            packed.writestr(name, bytes(length))
    with open(path, "rb") as made:
        data = made.read()
    end = data.rindex(b"PK\x05\x06")
    directory = int.from_bytes(data[end + 16:end + 20], "little")
    records = []
    at = directory
    while at < end:
        name, extra, comment = (int.from_bytes(data[at + o:at + o + 2], "little") for o in (28, 30, 32))
        records.append(data[at:at + 46 + name + extra + comment])
        at += 46 + name + extra + comment
    assert len(records) == 2
    central = b"".join(records[i % 2] for i in range(count))
    tail = bytearray(data[end:])
    tail[8:10] = tail[10:12] = count.to_bytes(2, "little")
    tail[12:16] = len(central).to_bytes(4, "little")
    with open(path, "wb") as out:
        out.write(data[:directory] + central + bytes(tail))
    return path


class Refusals(PageTest):
    def test_wrong_roms(self):
        self.open()
        # After a success, so that nothing of it may stay offered.
        self.browser.choose(self.pair.rom)
        self.assertTrue(self.browser.save_offered())
        changed = bytearray(self.pair.original)
        changed[5000] ^= 1
        cases = [
            ("one byte changed", self.pair.write("changed.gba", bytes(changed))),
            ("another size", self.pair.write("short.gba", self.pair.original[:-1])),
        ]
        for case, path in cases:
            with self.subTest(case):
                self.browser.choose(path)
                with open(path, "rb") as chosen:
                    content = chosen.read()
                self.assertRefused(WRONG_ROM + "\n" + facts(content, self.pair.original),
                                   "message_wrong_rom", path)
        # In an archive, what it records of its ROM.
        wrong = self.pair.archive("wrong.zip", [("wrong.gba", bytes(changed))])
        self.browser.choose(wrong)
        self.assertRefused(WRONG_ARCHIVE_ROM + "\n" +
                           facts(bytes(changed), self.pair.original, "The ROM in it"), "message_wrong_rom_zip", wrong)

    def test_a_wrong_file_longer_than_both_images(self):
        # The job wants no more of it once its start is no image: a wrong ROM, with its facts.
        self.open()
        content = random.Random(31).randbytes(3 * MIB + 5)
        path = self.pair.write("long.gba", content)
        for choose in (self.browser.choose, self.browser.drop):
            with self.subTest(choose.__name__):
                choose(path)
                self.assertRefused(WRONG_ROM + "\n" + facts(content, self.pair.original), "message_long_wrong_rom",
                                   path)

    def test_files_that_are_no_rom_are_told(self):
        # A page made as the release makes it, with the original's header: a GBA ROM is
        # compared with it.
        original = bytearray(self.pair.original)
        page_driver.give_gba_header(original, b"AZVJ")
        patch = self.pair.write("header.ups", page_driver.ups_patch(bytes(original), self.pair.translated))
        page = os.path.join(self.scratch, "header.html")
        page_driver.make_page(patch, "ZARVONA (Japan).gba", page,
                              self.pair.write("header.copies", page_driver.known_copies(bytes(original))))
        self.open(page)
        self.assertIn("It needs the original Japanese ROM: ZARVONA (Japan).gba, 1,048,576 bytes, CRC-32 "
                      f"{zlib.crc32(original):08X}. Yours may be named differently. "
                      "Its header names ZARVONA (AZVJ), for Japan, revision 0.", self.browser.text("expected"))
        usa = bytearray(original)
        page_driver.give_gba_header(usa, b"AZVE")
        web = b"<!DOCTYPE html><html><head><title>Download</title></head><body>Try again</body></html>\n" * 9
        cases = [
            ("the game for another region", "usa.gba", bytes(usa),
             "Your file is the Game Boy Advance game ZARVONA (AZVE), for the USA, revision 0.\n"
             "That is this game for another region: this patch needs the one for Japan (AZVJ)."),
            ("a web page saved as the ROM", "download.gba", web,
             "Your file is a web page, not a ROM: the download went wrong (a phone or a site saved a page in its "
             "place)."),
            ("an IPS patch", "patch.gba", b"PATCH" + bytes(range(128, 256)) * 8,
             "Your file is a patch (IPS), not a ROM."),
            ("a .7z archive", "rom.gba", b"7z\xbc\xaf\x27\x1c" + bytes(range(128, 256)) * 8,
             "Your file is a .7z archive with a ROM's name: rename it to end in .7z and choose it again."),
            ("an empty file", "empty.gba", b"", "Your file is empty."),
        ]
        for case, name, content, kind in cases:
            with self.subTest(case):
                path = self.pair.write(name, content)
                self.browser.choose(path)
                self.assertRefused(WRONG_ROM + "\n" + facts(content, bytes(original), kind=kind),
                                   "message_file_" + name.replace(".", "_"), path)

    def test_archives_without_a_usable_rom(self):
        self.open()
        archive = open(self.pair.archive("whole.zip", [("rom.gba", self.pair.original)]), "rb").read()
        encrypted = bytearray(open(self.pair.archive("encrypted.zip", [("rom.gba", self.pair.original)],
                                                     zipfile.ZIP_STORED), "rb").read())
        page_driver.mark_encrypted(encrypted)
        cases = [
            ("damaged", self.pair.write("damaged.zip", archive[:len(archive) // 2] + archive[len(archive) // 2 + 1:]),
             DAMAGED_ARCHIVE, "message_damaged_zip"),
            ("no ROM", self.pair.archive("none.zip", [("readme.txt", b"No ROM here")]), NO_ROM,
             "message_no_rom_zip"),
            ("the ROM and the translation",
             self.pair.archive("two.zip", [("a.gba", self.pair.original), ("b.gba", self.pair.translated)]),
             SEVERAL_ROMS, "message_several_roms_zip"),
            ("encrypted", self.pair.write("locked.zip", bytes(encrypted)), ENCRYPTED_ARCHIVE % ".zip",
             "message_encrypted_zip"),
        ]
        for case, path, message, shot in cases:
            with self.subTest(case):
                self.browser.choose(path)
                self.assertArchiveRefused(message, shot, path)

    def assertArchiveRefused(self, message, shot, path):
        # After the refusal, the archive's own size and CRC-32: the page holds it whole.
        with open(path, "rb") as chosen:
            content = chosen.read()
        self.assertRefused(message + "\n" + facts(content, self.pair.original), shot, path)

    def test_7z_archives_without_a_usable_rom(self):
        self.open()
        rom = [("ZARVONA (Japan).gba", self.pair.original)]
        cases = [
            ("encrypted", self.pair.sevenzip("locked.7z", rom, "-psecret"), ENCRYPTED_ARCHIVE % ".7z",
             "message_encrypted_7z"),
            ("split", self.pair.sevenzip("split.7z", rom, "-m0=Copy", "-v300k"), SPLIT_ARCHIVE,
             "message_split_7z"),
            ("BZip2", self.pair.sevenzip("bzip2.7z", rom, "-m0=BZip2"), UNSUPPORTED_ARCHIVE.replace(".zip", ".7z"),
             "message_unsupported_7z"),
        ]
        for case, path, message, shot in cases:
            with self.subTest(case):
                self.browser.choose(path)
                self.assertArchiveRefused(message, shot, path)
        # The same refusal when dropped.
        _, path, message, shot = cases[0]
        self.browser.drop(path)
        self.assertArchiveRefused(message, shot, path)

    def test_no_memory_for_the_file(self):
        huge = os.path.join(self.scratch, "huge.zip")
        with open(huge, "wb") as out:
            out.truncate(80 * MIB)
        if ENGINE == "chromium":
            # A browser whose WebAssembly memory stops at 64 MiB, and an archive larger than that.
            limited = page_driver.Chromium(os.path.join(self.scratch, "limited"),
                                           ["--js-flags=--wasm-max-mem-pages=1024"])
            self.addCleanup(limited.quit)
            self.browser = limited
            self.addCleanup(delattr, self, "browser")
            self.open()
        else:
            # The other engines have no such setting: a page whose memory cannot grow.
            self.open(self.variant("no-memory.html", lambda text: text.replace(
                "<script>", "<script>WebAssembly.Memory.prototype.grow = function () { "
                "throw new RangeError('no more memory'); };</script>\n<script>", 1)))
        self.browser.choose(huge)
        self.assertRefused(NO_MEMORY, "message_no_memory")

    def test_hostile_archives_cost_their_honest_work(self):
        # Small files that once cost minutes each: 65,534 central records taking turns
        # between two entries of 32 MiB + 1 zeros, each unpacked once however the records
        # point; and one solid .7z block of 64 such entries, each unpacked as far as an
        # image and declined, the block decoded once and no deeper than the job's budget.
        # Each is answered within the wait, holding no more than the images beside the
        # module's own memory.
        if ENGINE != "chromium":
            self.skipTest("the bounds are measured in one engine")
        length = 32 * MIB + 1
        turns = zip_of_records_taking_turns(os.path.join(self.scratch, "turns.zip"), length, 65534)
        entries = os.path.join(self.scratch, "entries")
        os.makedirs(entries, exist_ok=True)
        names = [f"{i:02d}.gba" for i in range(64)]
        for name in names:
            with open(os.path.join(entries, name), "wb") as out:
                out.truncate(length)
        solid = os.path.join(self.scratch, "solid.7z")
        subprocess.run(["7zz", "a", "-bd", "-bso0", "-bsp0", "-ms=4g", "-mqs=off", "-mx1", solid, *names],
                       cwd=entries, check=True)
        shutil.rmtree(entries)
        self.open()
        self.browser.choose(self.pair.rom)
        baseline = self.browser.memory()
        for case, path, message in (
            # Several entries: none of them is told as the ROM.
            ("records taking turns", turns, WRONG_ARCHIVE_ROM),
            ("a solid block of declined entries", solid, TOO_DEEP + "\n" + facts(file_bytes(solid), self.pair.original)),
        ):
            with self.subTest(case):
                self.assertLess(os.path.getsize(path), 4 * MIB)
                self.browser.choose(path)
                self.assertEqual(self.browser.message(), message)
                self.assertLessEqual(self.browser.memory(), baseline + 16 * MIB)


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in page_driver.ENGINES:
        sys.exit(__doc__)
    ENGINE = sys.argv.pop(1)
    unittest.main()
