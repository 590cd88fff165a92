#!/usr/bin/env python3
"""The game's web page in headless chromium, played with real key events and compared with headless runs.

    page_test.py ZELMOR SITE [--shots DIR] [--measure]

ZELMOR is the native program (for the headless runs the page is compared with), SITE the page's folder
(tools/web builds it). --shots keeps the screenshots; --measure also takes the figures of the closing
note: the page's size, the time from load to the title, and the CPU of the tab at the title and in play.
"""
import argparse
import base64
import functools
import gzip
import hashlib
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, cpu_seconds  # noqa: E402

failures = []
passes = 0


def check(condition, what):
    global passes
    if condition:
        passes += 1
        print(f"ok: {what}", flush=True)
    else:
        failures.append(what)
        print(f"FAILED: {what}", flush=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, format, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def headless(zelmor, keys, folder, *extra):
    """A headless run of the same keys in `folder`; returns its dump's state, text screen and graphics page."""
    dump = os.path.join(folder, "dump")
    subprocess.run([zelmor, "--headless", "--keys", keys, "--dump", dump, *extra], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    with open(os.path.join(dump, "state.json")) as f:
        state = json.load(f)
    with open(os.path.join(dump, "textbuffer.bin"), "rb") as f:
        text = f.read()
    with open(os.path.join(dump, "framebuffer.bin"), "rb") as f:
        frame = f.read()
    return state, text, frame


# Reading the page's screens as base64, a slice at a time.
READ_BYTES = """(bytes => { let s = ''; for (let i = 0; i < bytes.length; i += 8192)
                 s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)); return btoa(s); })"""


def page_text(browser):
    return base64.b64decode(browser.evaluate(f"{READ_BYTES}(zelmor.textbuffer())"))


def page_frame(browser):
    return base64.b64decode(browser.evaluate(f"{READ_BYTES}(zelmor.framebuffer())"))


def page_state(browser):
    return browser.evaluate("zelmor.state()")


def wait_for_text(browser, text, timeout):
    """Waits until the page's text screen is `text`; True if it came."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if page_text(browser) == text:
            return True
        time.sleep(0.05)
    return False


# The game's folder in the browser's storage: IndexedDB "/zelmor", one record a file.
STORED_FILE = """new Promise((resolve, reject) => {
  const open = indexedDB.open('/zelmor');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
    const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/zelmor/zelmrec.dta');
    get.onsuccess = () => { db.close(); resolve(get.result ? READ(get.result.contents) : null); };
    get.onerror = () => reject(get.error);
  };
})""".replace("READ", READ_BYTES)


def stored_file(browser):
    value = browser.evaluate(STORED_FILE)
    return None if value is None else base64.b64decode(value)


def wait_stored(browser, expected, timeout=5):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if stored_file(browser) == expected:
            return True
        time.sleep(0.1)
    return False


def put_stored(browser, url, contents):
    """Writes the high-score file into the storage from another page of the same site, while the game's
    page is gone (so it cannot store its own folder over it)."""
    browser.navigate(url + "zelmor-page.js")
    browser.wait_for("document.readyState === 'complete'", 10)
    data = base64.b64encode(contents).decode()
    return browser.evaluate("""new Promise((resolve, reject) => {
      const open = indexedDB.open('/zelmor');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const store = db.transaction(['FILE_DATA'], 'readwrite').objectStore('FILE_DATA');
        const key = '/zelmor/zelmrec.dta';
        const get = store.get(key);
        get.onsuccess = () => {
          const contents = Uint8Array.from(atob('%s'), c => c.charCodeAt(0));
          const put = store.put({ timestamp: new Date(), mode: get.result.mode, contents }, key);
          put.onsuccess = () => { db.close(); resolve(true); };
          put.onerror = () => reject(put.error);
        };
      };
    })""" % data)


def start_page(browser, url, title_text):
    """Loads the page afresh, clicks it and waits for the title."""
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    browser.click(width // 2, height // 2)
    return wait_for_text(browser, title_text, 10)


def screen_words(text):
    return bytes(text[i] for i in range(0, len(text), 2)).decode("cp437")


class Shots:
    def __init__(self, browser, folder):
        self.browser, self.folder = browser, folder

    def take(self, name):
        path = os.path.join(self.folder, name + ".png")
        self.browser.screenshot(path)
        print(f"screenshot: {path}", flush=True)


def tab_cpu(browser, seconds):
    """Share of one core that the page's processes and the whole browser use over `seconds`."""
    pages, everything = browser.renderer_pids(), browser.all_pids()
    start_page, start_all, start = cpu_seconds(pages), cpu_seconds(everything), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (cpu_seconds(pages) - start_page) / elapsed, (cpu_seconds(everything) - start_all) / elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zelmor")
    parser.add_argument("site")
    parser.add_argument("--shots")
    parser.add_argument("--measure", action="store_true")
    args = parser.parse_args()
    args.zelmor, args.site = os.path.abspath(args.zelmor), os.path.abspath(args.site)

    work = tempfile.mkdtemp(prefix="zelmor-page-test-")
    shots_dir = args.shots or os.path.join(work, "shots")
    os.makedirs(shots_dir, exist_ok=True)
    server, url = serve(args.site)
    browser = Browser()
    shots = Shots(browser, shots_dir)
    try:
        run(args, browser, shots, url, work)
    finally:
        if browser.console:
            print("the page's console:\n  " + "\n  ".join(browser.console[-30:]))
        browser.close()
        server.shutdown()
    print(f"{passes} passed, {len(failures)} failed")
    return 1 if failures else 0


def run(args, browser, shots, url, work):
    figures = {}
    if args.measure:
        files = sorted(os.listdir(args.site))
        raw = sum(os.path.getsize(os.path.join(args.site, f)) for f in files)
        packed = sum(len(gzip.compress(open(os.path.join(args.site, f), "rb").read(), 9)) for f in files)
        figures["size"] = f"{raw} bytes in {len(files)} files, {packed} gzip-compressed"

    # The title, as the headless run shows it while it waits for the first key.
    _, title_text, _ = headless(args.zelmor, "", work)
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
    check(browser.evaluate("document.getElementById('message').textContent") == "click to start" and
          not browser.evaluate("document.getElementById('overlay').hidden"),
          "until the browser allows sound the page says \"click to start\"")
    check(not browser.evaluate("zelmor.started()"), "the game waits for the click")
    shots.take("1-click-to-start")
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    browser.click(width // 2, height // 2)
    check(browser.wait_for("zelmor.started()", 5), "a click starts the game")
    check(wait_for_text(browser, title_text, 10), "the title is revealed as in a headless run, cell by cell")
    sound = browser.evaluate("zelmor.page.sound")
    check(sound["audible"] > 0, f"the reveal's tones sound ({sound['audible']} of {sound['blocks']} blocks)")
    timings = browser.evaluate("zelmor.page.timings")
    figures["load to ready (click to start)"] = f"{timings['ready']:.0f} ms"
    figures["click to the first frame of the title"] = f"{timings['firstPaint'] - timings['started']:.0f} ms"
    shots.take("2-title")
    rect = browser.evaluate("(r => [r.width, r.height])(document.getElementById('screen').getBoundingClientRect())")
    check(abs(rect[0] / rect[1] - 4 / 3) < 0.01 and (abs(rect[0] - width) <= 1 or abs(rect[1] - height) <= 1),
          f"the picture fills the window at 4:3 ({rect[0]:.0f}x{rect[1]:.0f} in {width}x{height})")
    if args.measure:
        page, whole = tab_cpu(browser, 10)
        figures["CPU at the title"] = f"page {page:.1%} of a core, whole browser {whole:.1%}"

    # Keys that are not the game's stay the browser's.
    browser.evaluate("window.addEventListener('keydown', e => { window.lastKeyKept = e.defaultPrevented; }); 1")
    browser.key("d", modifiers=1)
    check(browser.evaluate("window.lastKeyKept") is False, "Alt with a letter stays the browser's")
    browser.key("l", modifiers=2)
    check(browser.evaluate("window.lastKeyKept") is False, "Ctrl with a letter stays the browser's")
    check(page_text(browser) == title_text, "and the title does not see them")

    # The rules and back: R through the key event, as a player types it.
    _, rules_text, _ = headless(args.zelmor, '"r"', work, "--linger", "5000")
    browser.key("r")
    check(wait_for_text(browser, rules_text, 10), "R shows the rules as in a headless run")
    shots.take("3-rules")
    browser.key(" ")
    check(wait_for_text(browser, title_text, 10), "a key goes back to the title")

    # Space: the speed calibration (when the game has it), then the sign-in form. The tab is hidden for a
    # while in the middle of the calibration's waits, or else at the form.
    _, sign_in_text, _ = headless(args.zelmor, "Space", work, "--linger", "10000")
    browser.key(" ")
    calibrating = browser.wait_for("zelmor.state().mode === 'graphics' || zelmor.state().cursor[1] > 1", 10) and \
        page_state(browser)["mode"] == "graphics"
    if calibrating:
        time.sleep(1.0)
        shots.take("4-calibration")
    else:
        check(wait_for_text(browser, sign_in_text, 15), "Space shows the sign-in form, as headless")
    hidden_from = page_state(browser)["clockMs"]
    other = browser.command("Target.createTarget", {"url": "about:blank"}, session=None)["targetId"]
    time.sleep(2.0)
    check(browser.evaluate("document.visibilityState") == "hidden", "another tab in front hides the page")
    hidden_to = page_state(browser)["clockMs"]
    browser.command("Target.closeTarget", {"targetId": other}, session=None)
    check(hidden_to - hidden_from < 300, f"the game's clock stands still while the tab is hidden "
                                         f"({hidden_to - hidden_from} ms in 2 s)")
    check(wait_for_text(browser, sign_in_text, 15), "then the sign-in form, as headless")
    if calibrating:
        state = page_state(browser)
        measured = state["game"]["measuredSeconds"] + state["game"]["measuredMilli"] / 1000
        check(6.3 <= measured < 6.9 and state["game"]["CalibrationFactor"] == 1,
              f"the calibration measured its 64 waits of 100 ms without the hidden time ({measured:.3f} s)")
    shots.take("5-sign-in")

    # The answers, typed; the playfield then shows as in the headless run of the same answers.
    browser.type("bob")
    browser.key("Enter")
    browser.type("10")
    browser.key("Enter")
    browser.type("y")
    browser.key("Enter")
    check(browser.wait_for("zelmor.state().mode === 'graphics' && zelmor.state().game.PlayerName === 'Bob'", 10),
          "the sign-in's answers reach the game (\"bob\" becomes \"Bob\")")
    state = page_state(browser)
    check(state["game"]["tickDelay"] == 10 and state["game"]["SoundOff"] is False, "speed 10 with sound")
    time.sleep(1.0)
    shots.take("6-playfield")

    # Escape, N: the run's best goes into the high-score file and the game ends through the farewell.
    game_keys = 'Space "bob" Enter "10" Enter "y" Enter wait:1000 Esc wait:3000 "n" wait:3000 Space'
    _, farewell_text, _ = headless(args.zelmor, game_keys, work)
    with open(os.path.join(work, "zelmrec.dta"), "rb") as f:
        saved_file = f.read()
    browser.key("Escape")
    time.sleep(3.0)
    shots.take("7-end-menu")
    browser.key("n")
    time.sleep(3.0)
    browser.key(" ")
    check(browser.wait_for("zelmor.page.exit !== undefined", 10) and
          browser.evaluate("zelmor.page.exit") == {"exitCode": 0, "reason": "halt"}, "the game ends with exit code 0")
    check(page_text(browser) == farewell_text, "on the farewell screen, as headless")
    check(browser.evaluate("document.getElementById('message').textContent").startswith("The game has ended"),
          "the page says the game has ended")
    shots.take("8-ended")
    check(wait_stored(browser, saved_file), "the browser's storage holds the high-score file the headless run wrote")

    # The storage across reloads: a table put into it is what the game reads after a reload, and a reset
    # of the table (F1 on the high-score screen) is what the next reload finds.
    table = (b"Alice\r\n 1.2340000000E+03\r\n" + b"NoName\r\n 0.0000000000E+00\r\n" * 6)
    check(put_stored(browser, url, table), "a table goes into the browser's storage")
    with open(os.path.join(work, "zelmrec.dta"), "wb") as f:
        f.write(table)
    _, table_text, _ = headless(args.zelmor, '"s"', work, "--linger", "5000")
    _, default_text, _ = headless(args.zelmor, 'F1 wait:3000 "s"', work, "--linger", "5000")
    with open(os.path.join(work, "zelmrec.dta"), "rb") as f:
        default_file = f.read()
    start_page(browser, url, title_text)
    browser.key("s")
    check(wait_for_text(browser, table_text, 10) and "Alice" in screen_words(table_text),
          "after the reload the high-score screen shows the stored table, as headless")
    shots.take("9-stored-table")
    browser.key("F1")
    check(wait_stored(browser, default_file), "F1 resets the table, and the reset table is stored")
    start_page(browser, url, title_text)
    browser.key("s")
    check(wait_for_text(browser, default_text, 10), "after the next reload the table is the reset one")

    if args.measure:
        page, whole = tab_cpu(browser, 10)
        figures["CPU in play at speed 10"] = f"page {page:.1%} of a core, whole browser {whole:.1%}"
        print("figures:")
        for name, value in figures.items():
            print(f"  {name}: {value}")


if __name__ == "__main__":
    sys.exit(main())
