"""Drives zarvona-patcher.html as a player would, in Debian's three browser engines, for
the page's tests and the release's check; and makes what they feed it: pairs of ROMs, UPS
patches (written here, apart from the engine under test) and pages around them.

One adapter per engine, behind the same calls: Chromium through chromium-driver, Firefox
over WebDriver BiDi (its own remote agent; Debian has no geckodriver), WebKitGTK through
WebKitWebDriver and its MiniBrowser on a virtual display of its own. Every wait is for a
condition, with a timeout; nothing sleeps.
"""

import base64
import http.server
import json
import os
import random
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import zlib

import websocket
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.file_detector import UselessFileDetector
from selenium.webdriver.webkitgtk.options import Options as WebKitOptions

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINE = os.environ.get("ZARVONA_PAGE_ENGINE", os.path.join(ROOT, "build", "web", "web"))
ARTIFACTS = os.environ.get("ZARVONA_ARTIFACTS", os.path.join(ROOT, "build", "web", "artifacts"))
TIMEOUT = 120  # seconds: a busy machine of two cores patching 32 MiB
ENGINES = ("chromium", "firefox", "webkit")
AXE = os.path.join(ROOT, "tests", "web", "node_modules", "axe-core", "axe.min.js")

# The window of a desktop, and a phone as Chromium's device mode has one.
DESKTOP = (1280, 900)
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
# The screens the page is designed for, in CSS pixels, with their pixel density: a small
# phone, a large one, a laptop's 1280 x 800 at 200 % zoom, and that laptop.
SCREENS = {
    "320x568": (320, 568, 2),
    "390x844": (390, 844, 3),
    "640x400": (640, 400, 2),
    "1280x800": (1280, 800, 1),
}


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


def make_page(patch, rom_name, output, copies=None, engine=None):
    """The page around the patch (and the file of known copies, when given), made with the
    module and words in engine (this build's)."""
    more = ["--copies", copies] if copies else []
    subprocess.run([os.path.join(ROOT, "web", "make_page.py"), "--engine", engine or ENGINE, "--patch", patch,
                    "--rom-name", rom_name, *more, output], check=True)


def give_gba_header(rom, code):
    """Makes rom (a bytearray) a Game Boy Advance ROM titled ZARVONA with the game code:
    its maker, fixed byte and complement."""
    rom[0xA0:0xC0] = bytes(0x20)
    rom[0xA0:0xA7] = b"ZARVONA"
    rom[0xAC:0xB0] = code
    rom[0xB0:0xB2] = b"01"
    rom[0xB2] = 0x96
    give_gba_header_complement(rom)


def give_gba_header_complement(rom):
    """Sets the header's complement byte for the bytes before it, as a cartridge has it."""
    rom[0xBD] = -(sum(rom[0xA0:0xBD]) + 0x19) & 0xFF


def known_copies(original, copies=()):
    """The file of the known copies, written here as its format reads, apart from the
    writer under test: original's header bytes and size, then each copy (label, bytes)
    with its size, CRC-32, label and bridge (a UPS patch from the copy to original), and
    the CRC-32 of everything before it."""
    out = bytearray(b"ZCOPIES1")
    out += original[0xA0:0xC0]
    out += struct.pack("<II", len(original), len(copies))
    for label, copy in copies:
        name = label.encode("utf-8")
        bridge = ups_patch(bytes(copy), bytes(original))
        out += struct.pack("<III", len(copy), zlib.crc32(copy), len(name)) + name
        out += struct.pack("<I", len(bridge)) + bridge
    out += struct.pack("<I", zlib.crc32(out))
    return bytes(out)


def mark_encrypted(archive):
    """Sets the encryption flag of a one-entry archive, in its local header and its
    central record, in place."""
    for signature in (b"PK\x03\x04", b"PK\x01\x02"):
        at = archive.index(signature)
        flags = at + (6 if signature == b"PK\x03\x04" else 8)
        archive[flags] |= 1


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, what, timeout=TIMEOUT):
    """Polls condition until it gives a true value, which it returns."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(0.05)


class Server:
    """A static web server on the loopback for one folder, as a team's web host serves
    the page; it keeps the paths it was asked for."""

    def __init__(self, folder):
        self.asked = []
        asked = self.asked

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *arguments, **options):
                super().__init__(*arguments, directory=folder, **options)

            def log_message(self, *arguments):
                asked.append(self.path)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def address(self, name):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{name}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


class Browser:
    """One browser with a fresh profile, driven through its engine's adapter; downloads
    go to the given folder. The adapters give the calls that differ between engines;
    everything else is the page's own DOM, read through script."""

    def __init__(self, downloads):
        self.downloads = downloads
        os.makedirs(downloads, exist_ok=True)

    # What each adapter gives.
    def script(self, code, *arguments):
        """Runs code as the body of a function given arguments; its result, awaited."""
        raise NotImplementedError

    def navigate(self, address):
        raise NotImplementedError

    def set_files(self, identifier, path):
        """Chooses the file through the file input of that id, as the file dialog would."""
        raise NotImplementedError

    def click(self, identifier):
        raise NotImplementedError

    def press_tab(self, backwards=False):
        raise NotImplementedError

    def press_escape(self):
        raise NotImplementedError

    def named(self, identifier, name):
        """Whether the element's accessible name, as the engine gives it to a screen
        reader, is name."""
        raise NotImplementedError

    def requests(self):
        """The addresses the page asked for beyond itself since it was opened: anything
        but file:, data:, blob: and the page's own address."""
        raise NotImplementedError

    def console_errors(self):
        raise NotImplementedError

    def capture(self):
        """The whole page as PNG bytes."""
        raise NotImplementedError

    def phone(self):
        """A phone's window from here on: narrow, tall, with a phone's pixel density where
        the engine has one."""
        self.screen(PHONE["width"], PHONE["height"], PHONE["deviceScaleFactor"])

    def screen(self, width, height, scale):
        """A viewport of width x height CSS pixels with scale device pixels to each, as a
        phone, or a desktop zoomed to scale, has it, from here on."""
        raise NotImplementedError

    def desktop(self):
        """The desktop's window again."""
        raise NotImplementedError

    def quit(self):
        raise NotImplementedError

    # The same in every engine.
    def wait(self, condition, what):
        return wait_for(condition, what)

    def open(self, page):
        """Opens the page (a path, or an http address) and waits until it takes files, or
        has said why not."""
        self.address = page if page.startswith("http:") else "file://" + os.path.abspath(page)
        self.navigate(self.address)
        self.wait(lambda: self.script(
            "return !document.getElementById('rom').disabled || "
            "document.getElementById('message').textContent !== ''"), "the page to start")

    def jobs(self):
        return self.script("return performance.getEntriesByName('zarvona-job').length")

    def jobs_in_worker(self):
        """Whether the opened page runs its jobs in its worker."""
        return self.script("return performance.getEntriesByName('zarvona-ready')[0].detail.worker")

    def watch_main_thread(self):
        """From here on, records the long tasks of the page's main thread (the engine's
        own report of tasks over 50 ms) and the frames it paints."""
        self.script("""
            window.zarvonaTasks = [];
            window.zarvonaFrames = [];
            new PerformanceObserver((list) => {
              for (const entry of list.getEntries()) zarvonaTasks.push([entry.startTime, entry.duration]);
            }).observe({ type: 'longtask' });
            const frame = (time) => { zarvonaFrames.push(time); requestAnimationFrame(frame); };
            requestAnimationFrame(frame);""")

    def main_thread_during_last_job(self):
        """The longest task of the main thread that overlapped the last job, in ms, and the
        frames painted during the job; once the tasks after it have been reported."""
        return self.script("""
            return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))).then(() => {
              const job = performance.getEntriesByName('zarvona-job').at(-1);
              const end = job.startTime + job.duration;
              const overlapping = zarvonaTasks.filter(([start, length]) => start < end && start + length > job.startTime);
              return [Math.max(0, ...overlapping.map(([, length]) => length)),
                      zarvonaFrames.filter((time) => time > job.startTime && time < end).length];
            });""")

    def choose(self, path):
        """Chooses the file through the page's own file input, and waits for the outcome."""
        done = self.jobs()
        self.set_files("rom", os.path.abspath(path))
        self.wait(lambda: self.jobs() > done, f"the job on {path}")

    def take_files(self, paths):
        """Real Files for the paths, read from the disk through a file input of the test's
        own, which the page never sees; for drops."""
        self.script("""
            for (const [index, count] of arguments[0].entries()) {
              if (document.getElementById('drop-source-' + index)) continue;
              const source = document.createElement('input');
              source.type = 'file';
              source.id = 'drop-source-' + index;
              source.style = 'position: absolute; left: -100px; opacity: 0';
              document.body.append(source);
            }""", list(range(len(paths))))
        for index, path in enumerate(paths):
            self.set_files(f"drop-source-{index}", os.path.abspath(path))

    def drop(self, path, before=None):
        """Drops the file on the drop zone: a real File carried by synthetic drag and drop
        events. before, when given, is called with the path after the browser took the
        file and before the drop: a file changed or removed there is one the browser
        may refuse to read."""
        done = self.jobs()
        self.take_files([path])
        if before:
            size = self.script("return document.getElementById('drop-source-0').files[0].size")
            assert size == os.path.getsize(path), "the browser did not take the file's size when it was chosen"
            before(path)
        self.drop_taken(1)
        self.wait(lambda: self.jobs() > done, f"the job on the dropped {path}")

    def drop_taken(self, count):
        """Drops the files taken by take_files, one drop each, all from one script: no
        job can end between them."""
        self.script("""
            const zone = document.getElementById('drop');
            for (let index = 0; index < arguments[0]; index++) {
              const data = new DataTransfer();
              data.items.add(document.getElementById('drop-source-' + index).files[0]);
              for (const type of ['dragenter', 'dragover', 'drop'])
                zone.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: data}));
            }""", count)

    def message(self):
        return self.script("return document.getElementById('message').textContent")

    def text(self, identifier):
        """The element's text as it is rendered."""
        return self.script("return document.getElementById(arguments[0]).innerText", identifier)

    def shown(self, identifier):
        return self.script("const shown = document.getElementById(arguments[0]); "
                           "return shown.getClientRects().length > 0 && "
                           "getComputedStyle(shown).visibility === 'visible'",
                           identifier)

    def enabled(self, identifier):
        return not self.script("return document.getElementById(arguments[0]).disabled", identifier)

    def icon(self):
        """'success', 'failure' or None: the outcome's icon on the screen."""
        shown = tuple(name for name in ("icon-translated", "icon-failure") if self.shown(name))
        return {(): None, ("icon-translated",): "success", ("icon-failure",): "failure"}[shown]

    def save_offered(self):
        return self.shown("save")

    def save_name(self):
        """The name the Save button gives the download."""
        label = self.text("save")
        return label[len("Save "):] if label.startswith("Save ") else None

    def save(self, length=None):
        """Clicks Save and waits until the browser has written the download, alone in the
        emptied download folder (of length bytes, when given); its path."""
        name = self.save_name()
        for entry in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, entry))
        target = os.path.join(self.downloads, name)
        self.click("save")

        def written():
            # Partial downloads are other names beside it (.crdownload, .part).
            return (os.listdir(self.downloads) == [name] and
                    (length is None or os.path.getsize(target) == length))

        self.wait(written, f"the download of {name}")
        return target

    def memory(self):
        """The module's memory in bytes after the last job."""
        return self.script(
            "const marks = performance.getEntriesByName('zarvona-job-done'); "
            "return marks[marks.length - 1].detail.memory")

    def overflow(self):
        """How many CSS pixels the page is wider than its window."""
        return self.script("return document.documentElement.scrollWidth - document.documentElement.clientWidth")

    def height_of(self, selector):
        return self.script("return document.querySelector(arguments[0]).getBoundingClientRect().height", selector)

    def focused(self):
        return self.script("return document.activeElement ? document.activeElement.id : ''")

    def in_view(self, selector):
        """Whether the element lies wholly inside the viewport as it is scrolled now."""
        return self.script("const box = document.querySelector(arguments[0]).getBoundingClientRect(); "
                           "return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight", selector)

    def below(self, first, second):
        """Whether the element of id second starts below the end of the one of id first."""
        return self.script("const [a, b] = [...arguments].map((id) => document.getElementById(id).getBoundingClientRect()); "
                           "return b.top >= a.bottom", first, second)

    def headline_in_view(self):
        """Whether the first line of the outcome's message lies wholly inside the viewport."""
        return self.script("""
            const walker = document.createTreeWalker(document.getElementById('message'), NodeFilter.SHOW_TEXT);
            const first = walker.nextNode();
            if (!first) return false;
            const range = document.createRange();
            range.setStart(first, 0);
            range.setEnd(first, 1);
            const box = range.getBoundingClientRect();
            return box.height > 0 && box.top >= 0 && box.bottom <= innerHeight;""")

    def description(self, identifier):
        """The element's accessible description as its aria-describedby makes it: the texts
        of the elements it names, hidden ones too, as screen readers read them."""
        return self.script("""
            const ids = (document.getElementById(arguments[0]).getAttribute('aria-describedby') || '').split(/\s+/);
            return ids.filter(Boolean).map((id) => document.getElementById(id).textContent.replace(/\s+/g, ' ').trim())
              .join(' ');""", identifier)

    def watch_focus(self):
        """From here on, samples what holds the focus at every frame and at every change of
        the focus, until stopped by watched_focus."""
        self.script("""
            window.zarvonaFocus = [];
            const sample = () => zarvonaFocus.push(document.activeElement ? document.activeElement.localName +
                                                   '#' + document.activeElement.id : 'none');
            window.zarvonaFocusWatch = true;
            const frame = () => { sample(); if (zarvonaFocusWatch) requestAnimationFrame(frame); };
            requestAnimationFrame(frame);
            for (const type of ['focusin', 'focusout'])
              document.addEventListener(type, () => setTimeout(sample, 0), true);""")

    def watched_focus(self):
        return self.script("window.zarvonaFocusWatch = false; return zarvonaFocus")

    def accessibility_violations(self, contrast=True):
        """What axe-core finds against the page as it is now: a list of 'rule: nodes'.
        Without contrast, the colours' contrast is not checked: under forced colours the
        system's colours decide it, which axe does not see."""
        if not self.script("return typeof axe === 'object'"):
            with open(AXE, encoding="utf-8") as source:
                self.script(source.read() + "\n;window.axe = axe;")
        found = self.script("""
            // The test's own inputs, which carry the files it drops, are no part of the page.
            const results = await axe.run({exclude: [['[id^="drop-source"]']]}, {
              resultTypes: ['violations'], rules: {'color-contrast': {enabled: arguments[0]}}});
            return results.violations.map((rule) =>
              rule.id + ': ' + rule.nodes.map((node) => node.target.join(' ')).join(', '));""", contrast)
        return found

    def screenshot(self, name):
        """The whole page as a PNG file in the artefacts folder."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        with open(os.path.join(ARTIFACTS, name), "wb") as out:
            out.write(self.capture())

    def outside(self, addresses):
        own = getattr(self, "address", "")
        return [address for address in addresses
                if not address.startswith(("file:", "data:", "blob:", "about:")) and address != own]


class WebDriverBrowser(Browser):
    """The calls that classic WebDriver gives the same in Chromium and WebKit."""

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def navigate(self, address):
        self.driver.get(address)

    def set_files(self, identifier, path):
        self.driver.find_element(By.ID, identifier).send_keys(path)

    def click(self, identifier):
        self.driver.find_element(By.ID, identifier).click()

    def press_tab(self, backwards=False):
        actions = ActionChains(self.driver)
        if backwards:
            actions.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
        else:
            actions.send_keys(Keys.TAB)
        actions.perform()

    def press_escape(self):
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()

    def named(self, identifier, name):
        return self.driver.find_element(By.ID, identifier).accessible_name == name

    def element(self, identifier):
        return self.driver.find_element(By.ID, identifier)


class Chromium(WebDriverBrowser):
    """Headless Chromium; downloads set through the DevTools protocol."""

    def __init__(self, downloads, arguments=()):
        super().__init__(downloads)
        self.driver = None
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

    def navigate(self, address):
        self.driver.get_log("performance")
        self.driver.get_log("browser")
        self.driver.get(address)

    def screen(self, width, height, scale):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": width < 600})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": width < 600})

    def collect_garbage(self):
        """Collects the page's garbage now, the Blobs it no longer holds among it."""
        self.driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})

    def throttle(self, rate):
        """The page's main thread made rate times slower (1: as it is); workers are not."""
        self.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})

    def desktop(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def forced_colours(self, active=True):
        """Forced colours from here on (or no more), as Windows' contrast themes force them."""
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "forced-colors", "value": "active" if active else "none"}]})

    def normal_colours(self):
        self.forced_colours(False)

    def requests(self):
        asked = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                asked.append(message["params"]["request"]["url"])
        return self.outside(asked)

    def console_errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def capture(self):
        size = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1}})
        return base64.b64decode(shot["data"])


class WebKit(WebDriverBrowser):
    """WebKitGTK's MiniBrowser under WebKitWebDriver, on an Xvfb display of its own; its
    HOME is a folder of the test's whose XDG download folder is the downloads."""

    MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

    def __init__(self, downloads):
        super().__init__(downloads)
        self.driver = self.driver_process = self.display = None
        self.home = tempfile.mkdtemp(prefix="zarvona-webkit-")
        try:
            self.start()
        except BaseException:
            self.quit()
            raise

    def start(self):
        os.makedirs(os.path.join(self.home, ".config"))
        with open(os.path.join(self.home, ".config", "user-dirs.dirs"), "w") as dirs:
            dirs.write(f'XDG_DOWNLOAD_DIR="{self.downloads}"\n')
        ready, told = os.pipe()
        self.display = subprocess.Popen(["Xvfb", "-displayfd", str(told), "-screen", "0", "1400x4000x24",
                                         "-nolisten", "tcp"], pass_fds=(told,), stderr=subprocess.DEVNULL)
        os.close(told)
        with os.fdopen(ready) as number:
            display = ":" + number.readline().strip()
        port = free_port()
        environment = dict(os.environ, DISPLAY=display, HOME=self.home,
                           XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        self.driver_process = subprocess.Popen(["/usr/bin/WebKitWebDriver", f"--port={port}"], env=environment,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        options = WebKitOptions()
        options.binary_location = self.MINIBROWSER
        options.add_argument("--automation")
        address = f"http://127.0.0.1:{port}"
        wait_for(lambda: self.listening(port), "WebKitWebDriver to listen")
        self.driver = webdriver.Remote(command_executor=address, options=options)
        # Paths go to the browser as they are: it runs on this machine.
        self.driver.file_detector = UselessFileDetector()
        self.driver.set_window_rect(0, 0, *DESKTOP)

    @staticmethod
    def listening(port):
        with socket.socket() as probe:
            return probe.connect_ex(("127.0.0.1", port)) == 0

    def quit(self):
        if self.driver:
            self.driver.quit()
            self.driver = None
        for process in (self.driver_process, self.display):
            if process and process.poll() is None:
                process.terminate()
                process.wait()
        self.driver_process = self.display = None
        shutil.rmtree(self.home, ignore_errors=True)

    def navigate(self, address):
        self.driver.get(address)
        # WebKitWebDriver reads neither the console nor the network: the page's own
        # error events and resource list stand in, from here on.
        self.script("""
            window.zarvonaErrors = [];
            addEventListener('error', (event) => zarvonaErrors.push(String(event.message)));
            addEventListener('unhandledrejection', (event) => zarvonaErrors.push(String(event.reason)));
            addEventListener('securitypolicyviolation',
                             (event) => zarvonaErrors.push('refused ' + event.blockedURI));""")

    def screen(self, width, height, scale):
        # MiniBrowser's toolbar keeps its window at least 447 pixels wide, which is
        # within the page's narrow layout (30rem); the window is made so much taller
        # than the viewport as its toolbar takes. It has no setting of the density.
        self.driver.set_window_rect(0, 0, width, height)
        chrome = self.driver.get_window_rect()["height"] - self.script("return innerHeight")
        self.driver.set_window_rect(0, 0, width, height + chrome)

    def desktop(self):
        self.driver.set_window_rect(0, 0, *DESKTOP)

    def requests(self):
        return self.outside(self.script(
            "return performance.getEntriesByType('resource').map((entry) => entry.name)"))

    def console_errors(self):
        return self.script("return window.zarvonaErrors || []")

    def capture(self):
        # WebKitWebDriver photographs the window's view: the window is made as tall as
        # the page for the picture.
        window = self.driver.get_window_rect()
        chrome = window["height"] - self.script("return innerHeight")
        height = self.script("return document.documentElement.scrollHeight") + chrome
        if height > window["height"]:
            self.driver.set_window_rect(width=window["width"], height=height)
        try:
            return self.driver.get_screenshot_as_png()
        finally:
            if height > window["height"]:
                self.driver.set_window_rect(width=window["width"], height=window["height"])


class Firefox(Browser):
    """Headless Firefox ESR over WebDriver BiDi, its own remote agent; downloads through
    the profile's download-folder preferences."""

    def __init__(self, downloads):
        super().__init__(downloads)
        self.process = self.socket = None
        self.profile = tempfile.mkdtemp(prefix="zarvona-firefox-")
        self.events = []
        self.last = 0
        try:
            self.start()
        except BaseException:
            self.quit()
            raise

    def start(self):
        preferences = {
            "browser.download.dir": self.downloads,
            "browser.download.folderList": 2,
            "browser.download.useDownloadDir": True,
            "browser.download.always_ask_before_handling_new_types": False,
            "browser.download.alwaysOpenPanel": False,
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "app.update.disabledForTesting": True,
        }
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            for name, value in preferences.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            ["/usr/bin/firefox-esr", "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", f"--width={DESKTOP[0]}", f"--height={DESKTOP[1]}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        address = None
        for line in self.process.stderr:
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            if found:
                address = found.group(1)
                break
        if not address:
            raise RuntimeError("Firefox did not start its WebDriver BiDi agent")
        # Its further output is not read; it must not fill the pipe and stop the browser.
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
        self.socket = websocket.create_connection(address + "/session", suppress_origin=True, timeout=TIMEOUT)
        self.command("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": False}})
        self.command("session.subscribe", events=["log.entryAdded", "network.beforeRequestSent"])
        self.context = self.command("browsingContext.getTree")["contexts"][0]["context"]

    def command(self, method, **parameters):
        self.last += 1
        self.socket.send(json.dumps({"id": self.last, "method": method, "params": parameters}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.last:
                if message.get("type") == "error":
                    raise RuntimeError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message["result"]
            if message.get("type") == "event" and message["params"].get("context", message["params"].get(
                    "source", {}).get("context")) == self.context:
                self.events.append(message)

    def quit(self):
        if self.socket:
            try:
                self.command("browser.close")
            except (RuntimeError, websocket.WebSocketException, OSError):
                pass
            self.socket.close()
            self.socket = None
        if self.process:
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None
        shutil.rmtree(self.profile, ignore_errors=True)

    @staticmethod
    def value(remote):
        """A BiDi remote value as Python's."""
        kind = remote["type"]
        if kind in ("undefined", "null"):
            return None
        if kind == "array":
            return [Firefox.value(item) for item in remote["value"]]
        if kind == "object":
            return {key if isinstance(key, str) else Firefox.value(key): Firefox.value(item)
                    for key, item in remote["value"]}
        if kind == "node":
            return {"sharedId": remote["sharedId"]}
        return remote.get("value")

    @staticmethod
    def argument(value):
        if isinstance(value, str):
            return {"type": "string", "value": value}
        if isinstance(value, bool):
            return {"type": "boolean", "value": value}
        if isinstance(value, (int, float)):
            return {"type": "number", "value": value}
        if isinstance(value, list):
            return {"type": "array", "value": [Firefox.argument(item) for item in value]}
        raise TypeError(f"no BiDi value for {value!r}")

    def script(self, code, *arguments):
        done = self.command("script.callFunction", functionDeclaration=f"async function() {{\n{code}\n}}",
                            arguments=[self.argument(value) for value in arguments], awaitPromise=True,
                            target={"context": self.context}, resultOwnership="none")
        if done["type"] == "exception":
            raise RuntimeError(done["exceptionDetails"]["text"])
        return self.value(done["result"])

    def node(self, identifier):
        return self.script("return document.getElementById(arguments[0])", identifier)

    def navigate(self, address):
        self.events.clear()
        self.command("browsingContext.navigate", context=self.context, url=address, wait="complete")

    def set_files(self, identifier, path):
        self.command("input.setFiles", context=self.context, element=self.node(identifier), files=[path])

    def click(self, identifier):
        self.script("document.getElementById(arguments[0]).scrollIntoView({block: 'center'})", identifier)
        self.command("input.performActions", context=self.context, actions=[{
            "type": "pointer", "id": "mouse", "actions": [
                {"type": "pointerMove", "x": 0, "y": 0,
                 "origin": {"type": "element", "element": self.node(identifier)}},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])
        self.command("input.releaseActions", context=self.context)

    def press_tab(self, backwards=False):
        keys = ["\ue008", "\ue004"] if backwards else ["\ue004"]
        actions = [{"type": "keyDown", "value": key} for key in keys] + [
            {"type": "keyUp", "value": key} for key in reversed(keys)]
        self.command("input.performActions", context=self.context,
                     actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def press_escape(self):
        actions = [{"type": "keyDown", "value": "\ue00c"}, {"type": "keyUp", "value": "\ue00c"}]
        self.command("input.performActions", context=self.context,
                     actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def named(self, identifier, name):
        # BiDi tells no element's name, but finds the elements of a name.
        found = self.command("browsingContext.locateNodes", context=self.context,
                             locator={"type": "accessibility", "value": {"name": name}})["nodes"]
        return identifier in [node["value"].get("attributes", {}).get("id") for node in found]

    def flush(self):
        self.script("return 0")

    def requests(self):
        self.flush()
        return self.outside([event["params"]["request"]["url"] for event in self.events
                             if event["method"] == "network.beforeRequestSent"])

    def console_errors(self):
        self.flush()
        return [event["params"].get("text") for event in self.events
                if event["method"] == "log.entryAdded" and event["params"].get("level") == "error"]

    def screen(self, width, height, scale):
        self.command("browsingContext.setViewport", context=self.context,
                     viewport={"width": width, "height": height}, devicePixelRatio=scale)

    def desktop(self):
        self.command("browsingContext.setViewport", context=self.context, viewport=None, devicePixelRatio=None)

    def capture(self):
        shot = self.command("browsingContext.captureScreenshot", context=self.context, origin="document")
        return base64.b64decode(shot["data"])


ADAPTERS = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}


def launch(engine, downloads):
    """A browser of the engine; one that cannot start is an error, never a skip."""
    return ADAPTERS[engine](downloads)
