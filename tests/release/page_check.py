#!/usr/bin/python3
"""A release's zarvona-patcher.html checked in headless Chromium as a player uses it:

  page_check.py PAGE ORIGINAL TRANSLATED [LABEL=COPY]...

The page is opened from file:// where it lies; ORIGINAL chosen through its file input
must download as TRANSLATED, and TRANSLATED dropped on it as ORIGINAL; each COPY, a copy
the team knows that the release was given with that LABEL, chosen through the file input
must download as TRANSLATED under its own name with the page naming the copy; with no
request beyond the page and no error in the console. Screenshots go to $ZARVONA_ARTIFACTS.
Prints one line per check and ends with "N passed, N failed"; exits with 0 only when
every check passed. The page is listed as "checked: SHA-256  NAME", as it was read
before it was opened.
"""

import hashlib
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web"))
import page_driver  # noqa: E402


def main(page, original, translated, *copies):
    passed = failed = 0
    scratch = tempfile.mkdtemp(prefix="zarvona-page-check-")
    browser = None

    def check(name, ok, detail=""):
        nonlocal passed, failed
        if ok:
            passed += 1
            print(f"ok: {name}")
        else:
            failed += 1
            print(f"FAILED: {name}{': ' + detail if detail else ''}")

    def same(path, expected):
        with open(path, "rb") as made, open(expected, "rb") as wanted:
            return made.read() == wanted.read()

    with open(page, "rb") as checked:
        print(f"checked: {hashlib.sha256(checked.read()).hexdigest()}  {os.path.basename(page)}", flush=True)
    try:
        browser = page_driver.Chromium(os.path.join(scratch, "downloads"))
        browser.open(page)
        check("the page starts and takes files", browser.enabled("rom"), browser.message())
        browser.screenshot("release_page.png")

        name = os.path.basename(original)
        browser.choose(original)
        check("ORIGINAL chosen through the file input is patched", browser.icon() == "success", browser.message())
        check("the download is named after ORIGINAL", browser.save_name() == name, browser.save_name())
        check("the download is TRANSLATED", same(browser.save(), translated))
        browser.screenshot("release_page_translated.png")

        back = os.path.basename(translated)
        browser.drop(translated)
        check("TRANSLATED dropped on the page gives the original back",
              browser.icon() == "success" and "original Japanese ROM" in browser.message(), browser.message())
        check("that download is ORIGINAL", same(browser.save(), original))
        browser.screenshot("release_page_original.png")

        check("the download of TRANSLATED is named after it", browser.save_name() == back, browser.save_name())

        for number, given in enumerate(copies):
            label, found, copy = given.partition("=")
            if not found:
                raise ValueError(f"not LABEL=COPY: {given}")
            browser.choose(copy)
            check(f"the known copy \"{label}\" chosen through the file input is patched",
                  browser.icon() == "success" and f"Your ROM was {label}: it was first turned into the original"
                  in browser.message(), browser.message())
            check(f"the download of \"{label}\" is named after it", browser.save_name() == os.path.basename(copy),
                  browser.save_name())
            check(f"the download of \"{label}\" is TRANSLATED", same(browser.save(), translated))
            browser.screenshot(f"release_page_known_copy_{number + 1}.png")

        check("nothing was asked of any server", browser.requests() == [], ", ".join(browser.requests()))
        check("no error in the console", browser.console_errors() == [], "; ".join(browser.console_errors()))
    except Exception as error:  # a page that never started or never answered
        check("the page answered", False, f"{type(error).__name__}: {error}")
    finally:
        if browser:
            browser.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return failed == 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sys.exit(0 if main(*sys.argv[1:]) else 1)
