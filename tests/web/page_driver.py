"""Drives zarvona-patcher.html in Debian's headless Chromium as a player would, for the
page's tests and the release's check; and makes what they feed it: pairs of ROMs, UPS
patches (written here, apart from the engine under test) and pages around them.

Every wait is for a condition, with a timeout; nothing sleeps.
"""

import base64
import json
import os
import random
import shutil
import struct
import subprocess
import tempfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINE = os.environ.get("ZARVONA_PAGE_ENGINE", os.path.join(ROOT, "build", "web", "web"))
ARTIFACTS = os.environ.get("ZARVONA_ARTIFACTS", os.path.join(ROOT, "build", "web", "artifacts"))
TIMEOUT = 120  # seconds: a busy machine of two cores patching 32 MiB

# The window of a desktop, and a phone as Chromium's device mode has one.
DESKTOP = (1280, 900)
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}


def rom_pair(original_size, translated_size, seed):
    """Pseudo-random bytes with a cartridge title, and the same translated: a new title,
    a few thousand short runs changed and the length changed."""
    rng = random.Random(seed)
    original = bytearray(rng.randbytes(original_size))
    original[0xA0:0xAC] = b"ZARVONA\0\0\0\0\0"
    translated = bytearray(original[:translated_size])
    translated += bytes(max(0, translated_size - original_size))
    translated[0xA0:0xAC] = b"ZARVONA EN\0\0"
    for _ in range(2000):
        at = rng.randrange(0x100, translated_size - 8)
        translated[at:at + 5] = b"Boing"
    translated[original_size:] = bytes(rng.randrange(1, 256) for _ in range(translated_size - original_size))
    return bytes(original), bytes(translated)


def _number(value):
    out = bytearray()
    while True:
        low = value & 0x7F
        value >>= 7
        if value == 0:
            out.append(0x80 | low)
            return out
        out.append(low)
        value -= 1


def _first_difference(x, y, at):
    """The first index from at where x and y differ, or their length; equal stretches are
    skipped a block at a time."""
    end = len(x)
    while at < end:
        stop = min(end, (at // 4096 + 1) * 4096)
        if x[at:stop] != y[at:stop]:
            while x[at] == y[at]:
                at += 1
            return at
        at = stop
    return end


def ups_patch(original, modified):
    """A UPS patch from original to modified: the XOR of the two, the shorter one read as
    zeros past its end, in runs of nonzero bytes; then both CRC-32s and its own."""
    length = max(len(original), len(modified))
    x = original.ljust(length, b"\0")
    y = modified.ljust(length, b"\0")
    out = bytearray(b"UPS1") + _number(len(original)) + _number(len(modified))
    at = last = 0
    while True:
        at = _first_difference(x, y, at)
        if at >= length:
            break
        out += _number(at - last)
        while at < length and x[at] != y[at]:
            out.append(x[at] ^ y[at])
            at += 1
        out.append(0)
        at += 1
        last = at
    out += struct.pack("<II", zlib.crc32(original), zlib.crc32(modified))
    out += struct.pack("<I", zlib.crc32(out))
    return bytes(out)


def make_page(patch, rom_name, output):
    subprocess.run([os.path.join(ROOT, "web", "make_page.py"), "--engine", ENGINE, "--patch", patch,
                    "--rom-name", rom_name, output], check=True)


def mark_encrypted(archive):
    """Sets the encryption flag of a one-entry archive, in its local header and its
    central record, in place."""
    for signature in (b"PK\x03\x04", b"PK\x01\x02"):
        at = archive.index(signature)
        flags = at + (6 if signature == b"PK\x03\x04" else 8)
        archive[flags] |= 1


class Browser:
    """One headless Chromium with a fresh profile; downloads go to the given folder."""

    def __init__(self, downloads, arguments=()):
        self.downloads = downloads
        self.profile = tempfile.mkdtemp(prefix="zarvona-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         "--disable-dev-shm-usage", f"--user-data-dir={self.profile}",
                         f"--window-size={DESKTOP[0]},{DESKTOP[1]}", *arguments):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})

    def quit(self):
        if self.driver:
            self.driver.quit()
            self.driver = None
        shutil.rmtree(self.profile, ignore_errors=True)

    def wait(self, condition, what):
        return WebDriverWait(self.driver, TIMEOUT, poll_frequency=0.05).until(
            lambda _: condition(), f"waited {TIMEOUT} s for {what}")

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def element(self, identifier):
        return self.driver.find_element(By.ID, identifier)

    def phone(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", PHONE)
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})

    def open(self, page):
        """Opens the page from file:// and waits until it takes files, or has said why not.
        The requests the browser made before are forgotten."""
        self.driver.get_log("performance")
        self.driver.get("file://" + os.path.abspath(page))
        self.wait(lambda: self.script(
            "return !document.getElementById('rom').disabled || "
            "document.getElementById('message').textContent !== ''"), "the page to start")

    def jobs(self):
        return self.script("return performance.getEntriesByName('zarvona-job').length")

    def choose(self, path):
        """Chooses the file through the page's own file input, and waits for the outcome."""
        done = self.jobs()
        self.element("rom").send_keys(os.path.abspath(path))
        self.wait(lambda: self.jobs() > done, f"the job on {path}")

    def drop(self, path, change_first=False):
        """Drops the file on the drop zone: a real File, read from the disk through an input
        of the test's own, carried by synthetic drag and drop events. With change_first the
        file changes on the disk after it was chosen and before the drop, which makes the
        browser refuse to read it."""
        done = self.jobs()
        self.script("""
            let source = document.getElementById('drop-source');
            if (!source) {
              source = document.createElement('input');
              source.type = 'file';
              source.id = 'drop-source';
              source.style = 'position: absolute; left: -100px; opacity: 0';
              document.body.append(source);
            }""")
        self.element("drop-source").send_keys(os.path.abspath(path))
        if change_first:
            size = self.script("return document.getElementById('drop-source').files[0].size")
            assert size == os.path.getsize(path), "the browser did not take the file's size when it was chosen"
            stamp = os.stat(path).st_mtime + 60
            os.utime(path, (stamp, stamp))
        self.script("""
            const file = document.getElementById('drop-source').files[0];
            const data = new DataTransfer();
            data.items.add(file);
            const zone = document.getElementById('drop');
            for (const type of ['dragenter', 'dragover', 'drop'])
              zone.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: data}));""")
        self.wait(lambda: self.jobs() > done, f"the job on the dropped {path}")

    def message(self):
        return self.script("return document.getElementById('message').textContent")

    def icon(self):
        """'success', 'failure' or None: the outcome's icon on the screen."""
        shown = [element.get_attribute("id") for element in self.driver.find_elements(By.CSS_SELECTOR, ".icon")
                 if element.is_displayed()]
        return {(): None, ("icon-translated",): "success", ("icon-failure",): "failure"}[tuple(shown)]

    def save_offered(self):
        return self.element("save").is_displayed()

    def save_name(self):
        return self.element("save").get_attribute("download")

    def save_link(self):
        return self.element("save").get_attribute("href")

    def save(self):
        """Clicks the download and waits until the browser has written it; its path."""
        name = self.save_name()
        target = os.path.join(self.downloads, name)
        if os.path.exists(target):
            os.remove(target)
        self.element("save").click()

        def written():
            names = os.listdir(self.downloads)
            return name in names and not any(entry.endswith(".crdownload") for entry in names)

        self.wait(written, f"the download of {name}")
        return target

    def memory(self):
        """The module's memory in bytes after the last job."""
        return self.script(
            "const marks = performance.getEntriesByName('zarvona-job-done'); return marks[marks.length - 1].detail.memory")

    def overflow(self):
        """How many CSS pixels the page is wider than its window."""
        return self.script("return document.documentElement.scrollWidth - document.documentElement.clientWidth")

    def height_of(self, selector):
        return self.script(f"return document.querySelector('{selector}').getBoundingClientRect().height")

    def focused(self):
        return self.script("return document.activeElement ? document.activeElement.id : ''")

    def press_tab(self, backwards=False):
        actions = ActionChains(self.driver)
        if backwards:
            actions.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
        else:
            actions.send_keys(Keys.TAB)
        actions.perform()

    def accessible_name(self, identifier):
        return self.element(identifier).accessible_name

    def requests(self):
        """The addresses the page asked for beyond itself: anything not file:, data: or blob:."""
        asked = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                url = message["params"]["request"]["url"]
                if not url.startswith(("file:", "data:", "blob:")):
                    asked.append(url)
        return asked

    def console_errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def screenshot(self, name):
        """The whole page as a PNG file in the artefacts folder."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        size = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1}})
        with open(os.path.join(ARTIFACTS, name), "wb") as out:
            out.write(base64.b64decode(shot["data"]))
