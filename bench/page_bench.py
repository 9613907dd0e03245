#!/usr/bin/python3
"""The web page's whole job on the 32 MiB demo pair in headless Chromium, against the
native `zarvona-ups apply` on the same pair, measured in the same run; then the page's
job and its memory in each of the three engines, against the page's own baseline there.

  page_bench.py ZARVONA_UPS ENGINE_DIR WORK_DIR

ENGINE_DIR is the benchmark's own build of the page's module (build/web/web/bench), the
only one with the baseline's entry points.

Page: the ROM chosen through the page's file input until its patched image is offered
as a download (read into the module's memory, patched with the three checksums, handed
to a Blob), as the page measures it (performance.measure "zarvona-job"); and until the
browser has written the download to the disk, as seen from outside. Native: zarvona-ups
apply on a fresh copy of the ROM (read both files, patch, write a new file, fsync, read
it back, rename it over the ROM). Each is the median of several runs; the ratios are
printed against native (target: at most 3). The page's own baseline, in the same
browser and run: the least any page must do with the file (the same read into the
module's memory, one CRC-32 over the file and one over its copy with the page's own
engine, and the Blob), as the page measures it; the page job against it (target: at
most 1.20). Also the page's time to interactive after load (target: under 300 ms), its
module's memory after a job, and, with the main thread slowed 6 times as on a low-end
phone, the longest task of the main thread during a job (target: under 100 ms).
Then the same with the ROM inside a .7z archive packed with 7-Zip's defaults (7zz): the
page's job on it against zarvona-ups apply on it, which writes the patched ROM beside
the archive (target: at most 2).
Then in Chromium, Firefox and WebKitGTK each: the page's job and the page's baseline in
that engine (their medians and ratio), WebKit's job against Chromium's (target: at most
1.25), and the resident memory of the browser's whole process tree (from /proc): with
the page at rest, and over it the peak during a job and what stays after it once the
download is offered, and the same for the baseline. Targets: the peak at most the
module's memory (which holds the ROM and the output once each), the output's Blob for
the download and 16 MiB of the engine's own; after the job at most the module's memory
and that Blob: no copy of the ROM or the output beyond them.
ENGINES in the environment chooses the engines (all three, separated by spaces).
ROUNDS and LOADS in the environment set the numbers of runs (9) and of loads (15).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

ROUNDS = int(os.environ.get("ROUNDS", 9))
LOADS = int(os.environ.get("LOADS", 15))
ENGINES = os.environ.get("ENGINES", "chromium firefox webkit").split()
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")


def browser_root(browser):
    """The process the browser's whole tree grows from: its driver, or itself."""
    for process in (getattr(browser, "driver_process", None), getattr(browser, "process", None)):
        if process:
            return process.pid
    return browser.driver.service.process.pid


def process_tree(root):
    """root and every process descended from it, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The name in parentheses may hold spaces; the parent comes second after it.
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def resident(tree):
    """The resident memory of the processes in bytes, those that have ended left out."""
    total = 0
    for pid in tree:
        try:
            with open(f"/proc/{pid}/statm") as statm:
                total += int(statm.read().split()[1]) * PAGE_SIZE
        except (OSError, IndexError, ValueError):
            pass
    return total


class PeakSampler:
    """Samples the resident memory of a process tree as often as it can until stopped;
    the highest seen."""

    def __init__(self, tree):
        self.tree, self.peak, self.running = tree, resident(tree), True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            self.peak = max(self.peak, resident(self.tree))
            time.sleep(0.002)

    def stop(self):
        self.running = False
        self.thread.join()
        return max(self.peak, resident(self.tree))


def job_time(browser):
    return browser.script("return performance.getEntriesByName('zarvona-job')[0].duration") / 1000


def engine_figures(engine, page, original, expected, downloads):
    """The page's job and its baseline in the engine (medians of ROUNDS runs, in turn),
    and the browser's resident memory over the page at rest, for each of the two: the
    peak during it and after it, once the download is offered (medians of 3); and the
    module's memory after a job."""
    browser = page_driver.launch(engine, downloads)
    try:
        job, least = [], []
        for _ in range(ROUNDS):
            browser.open(page)
            browser.choose(original)
            job.append(job_time(browser))
            browser.open(page)
            browser.script("document.getElementById('rom').dataset.measure = 'baseline'")
            browser.choose(original)
            least.append(job_time(browser))
        root = browser_root(browser)
        memory = {"job": ([], []), "least": ([], [])}
        module = 0
        for _ in range(3):
            for kind, (peaks, afters) in memory.items():
                browser.open(page)
                if hasattr(browser, "collect_garbage"):
                    browser.collect_garbage()
                if kind == "least":
                    browser.script("document.getElementById('rom').dataset.measure = 'baseline'")
                tree = process_tree(root)
                rest = resident(tree)
                sampler = PeakSampler(tree)
                browser.choose(original)
                peaks.append(sampler.stop() - rest)
                afters.append(resident(tree) - rest)
                if kind == "job":
                    module = browser.memory()
                    with open(browser.save(len(expected)), "rb") as made:
                        assert made.read() == expected, f"the page's download in {engine} is not the translated image"
    finally:
        browser.quit()
    return {"job": statistics.median(job), "least": statistics.median(least), "module": module, "rest": rest,
            "peak": statistics.median(memory["job"][0]), "after": statistics.median(memory["job"][1]),
            "least peak": statistics.median(memory["least"][0]), "least after": statistics.median(memory["least"][1])}


def main(ups, engine, work):
    # The driver takes the module to make pages with from the environment, when imported.
    global page_driver
    os.environ["ZARVONA_PAGE_ENGINE"] = engine
    import page_driver

    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    original = os.path.join(work, "ZARVONA (Japan).gba")
    translated = os.path.join(work, "translated.gba")
    patch = os.path.join(work, "zarvona.ups")
    page = os.path.join(work, "zarvona-patcher.html")
    subprocess.run([os.path.join(ROOT, "tools", "demo", "demo_roms.py"), original, translated], check=True)
    subprocess.run([ups, "create", original, translated, patch], check=True, stdout=subprocess.DEVNULL)
    page_driver.make_page(patch, "ZARVONA (Japan).gba", page)
    with open(translated, "rb") as wanted:
        expected = wanted.read()

    native = []
    rom = os.path.join(work, "native.gba")
    for _ in range(ROUNDS):
        shutil.copyfile(original, rom)
        started = time.perf_counter()
        subprocess.run([ups, "apply", patch, rom], check=True, stdout=subprocess.DEVNULL)
        native.append(time.perf_counter() - started)
    with open(rom, "rb") as made:
        assert made.read() == expected, "zarvona-ups apply did not give the translated image"

    # The ROM inside a .7z, in a folder of its own: the output goes beside the archive.
    packed = os.path.join(work, "archive")
    shutil.rmtree(packed, ignore_errors=True)
    os.makedirs(packed)
    archive = os.path.join(packed, "ZARVONA (Japan).7z")
    subprocess.run(["7zz", "a", "-bd", "-bso0", "-bsp0", archive, os.path.basename(original)], cwd=work, check=True)
    beside = os.path.join(packed, "ZARVONA (Japan).gba")
    native_7z = []
    for _ in range(ROUNDS):
        if os.path.exists(beside):
            os.remove(beside)
        started = time.perf_counter()
        subprocess.run([ups, "apply", patch, archive], check=True, stdout=subprocess.DEVNULL)
        native_7z.append(time.perf_counter() - started)
    with open(beside, "rb") as made:
        assert made.read() == expected, "zarvona-ups apply on the .7z did not give the translated image"

    downloads = tempfile.mkdtemp(prefix="downloads-", dir=work)
    browser = page_driver.Chromium(downloads)
    try:
        ready = []
        for _ in range(LOADS):
            browser.open(page)
            ready.append(browser.script("return performance.getEntriesByName('zarvona-ready')[0].startTime") / 1000)
        job, saved, least, memory = [], [], [], 0
        for _ in range(ROUNDS):
            # The Blobs of the rounds before go, as they would in a page of its own.
            browser.collect_garbage()
            browser.open(page)
            started = time.perf_counter()
            browser.choose(original)
            job.append(browser.script("return performance.getEntriesByName('zarvona-job')[0].duration") / 1000)
            memory = browser.memory()
            path = browser.save()
            saved.append(time.perf_counter() - started)
            with open(path, "rb") as made:
                assert made.read() == expected, "the page's download is not the translated image"
            # The page's baseline, in turn with the job.
            browser.open(page)
            browser.script("document.getElementById('rom').dataset.measure = 'baseline'")
            browser.choose(original)
            least.append(browser.script("return performance.getEntriesByName('zarvona-job')[0].duration") / 1000)
        browser.throttle(6)
        longest = []
        for _ in range(3):
            browser.open(page)
            browser.watch_main_thread()
            browser.choose(original)
            longest.append(browser.main_thread_during_last_job()[0])
        browser.throttle(1)
        job_7z = []
        for _ in range(ROUNDS):
            browser.open(page)
            browser.choose(archive)
            job_7z.append(browser.script("return performance.getEntriesByName('zarvona-job')[0].duration") / 1000)
            with open(browser.save(), "rb") as made:
                assert made.read() == expected, "the page's download from the .7z is not the translated image"
    finally:
        browser.quit()

    native_median = statistics.median(native)
    print("Web page: the 32 MiB demo pair, medians of %d runs" % ROUNDS)
    print("  zarvona-ups apply (native)        %8.1f ms" % (native_median * 1000))
    print("  page job, to the download offered %8.1f ms   ratio %.2f (target <= 3)" %
          (statistics.median(job) * 1000, statistics.median(job) / native_median))
    print("  page, chosen to download on disk  %8.1f ms   ratio %.2f" %
          (statistics.median(saved) * 1000, statistics.median(saved) / native_median))
    print("  page baseline (read, 2 x CRC-32, copy, Blob) %5.1f ms" % (statistics.median(least) * 1000))
    print("  page job / page baseline          %8.2f      (target <= 1.20)" %
          (statistics.median(job) / statistics.median(least)))
    print("  page interactive after load       %8.1f ms   (target < 300 ms; median of %d loads)" %
          (statistics.median(ready) * 1000, LOADS))
    print("  module memory after a job         %8.1f MiB  (ROM and output 64 MiB)" % (memory / 2**20))
    print("  main thread slowed 6x: its longest task during a job %.0f ms (target < 100 ms; worst of 3)" %
          max(longest))
    native_7z_median = statistics.median(native_7z)
    print("The same ROM inside a .7z archive (7-Zip's defaults), medians of %d runs" % ROUNDS)
    print("  zarvona-ups apply (native)        %8.1f ms" % (native_7z_median * 1000))
    print("  page job, to the download offered %8.1f ms   ratio %.2f (target <= 2)" %
          (statistics.median(job_7z) * 1000, statistics.median(job_7z) / native_7z_median))

    figures = {}
    for engine in ENGINES:
        figures[engine] = engine_figures(engine, page, original, expected, downloads)
    print("The page in each engine, the 32 MiB demo pair: medians of %d runs" % ROUNDS)
    print("  %-9s %9s %9s %7s" % ("engine", "job", "baseline", "ratio"))
    for engine, each in figures.items():
        print("  %-9s %6.1f ms %6.1f ms %7.2f" % (engine, each["job"] * 1000, each["least"] * 1000,
                                                each["job"] / each["least"]))
    print("  (target: job / baseline <= 1.20)")
    print("The browser's process tree, resident memory over the page at rest (median of 3), in MiB;")
    print("the job's and the baseline's peak during the run and what stays after it, the download")
    print("offered; the module's memory after a job (the ROM and the output once each)")
    print("  %-9s %9s %9s %9s %9s %9s %9s" %
          ("engine", "at rest", "peak", "after", "base peak", "base after", "module"))
    for engine, each in figures.items():
        print("  %-9s %9.1f %9.1f %9.1f %9.1f %10.1f %8.1f" %
              tuple([engine] + [each[key] / 2**20 for key in
                                ("rest", "peak", "after", "least peak", "least after", "module")]))
    print("  (targets: peak <= module + output + 16 MiB; after <= module + output, the output")
    print("   being the download's Blob: no copy of the ROM or the output beyond them)")
    if "chromium" in figures:
        for engine in figures:
            if engine != "chromium":
                print("  %s job / chromium job %8.2f%s" % (engine, figures[engine]["job"] / figures["chromium"]["job"],
                                                         "      (target <= 1.25)" if engine == "webkit" else ""))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
