#!/usr/bin/python3
"""The web page's whole job on the 32 MiB demo pair in headless Chromium, against the
native `zarvona-ups apply` on the same pair, measured in the same run.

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
ROUNDS and LOADS in the environment set the numbers of runs (9) and of loads (15).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

ROUNDS = int(os.environ.get("ROUNDS", 9))
LOADS = int(os.environ.get("LOADS", 15))


def main(ups, engine, work):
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


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
