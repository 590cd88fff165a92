#!/usr/bin/env python3
"""The game's web page in headless chromium, played with real key and touch events and compared with
headless runs.

    page_test.py ZELMOR SITE PART [--shots DIR] [--measure]

ZELMOR is the native program (for the headless runs the page is compared with), SITE the page's folder
(tools/web builds it), PART one of the parts below, each on its own: a browser with a profile of its own,
its own server on a free port and its own scratch folder, so the parts run side by side.

    desktop   the card, the title, keys, the hidden tab, the sign-in, play with key events, the end
    phone     a touch phone: taps, the text field and the phone's keyboard, swipes, the buttons, sideways
    storage   the high scores in the browser's storage, also through a reload right after they changed
    offline   the manifest, the service worker: a changed build reloaded, then the page with no server
    replay    a headless recording replayed in the page, and a damaged one

Every wait waits for what it needs (a screen, the game's state, the stored file, the service worker)
with a generous deadline. --shots keeps the screenshots; --measure (desktop) also takes the figures of
the closing note: the page's size, the time from load to the title, and the CPU of the tab at the title
and in play.
"""
import argparse
import base64
import functools
import gzip
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from browser import Browser, BrowserError, cpu_seconds  # noqa: E402
from web_serve import PageHandler  # noqa: E402

# How long any wait may take before the test gives up: far more than the page needs even in the sanitizer
# build on a busy machine; a wait ends as soon as what it waits for is there.
DEADLINE = 60

failures = []
passes = 0


STARTED = time.monotonic()


def check(condition, what):
    """One check, said with the seconds since the part began."""
    global passes
    at = f"{time.monotonic() - STARTED:6.1f} s"
    if condition:
        passes += 1
        print(f"ok ({at}): {what}", flush=True)
    else:
        failures.append(what)
        print(f"FAILED ({at}): {what}", flush=True)


def serve(site):
    """The page's folder served as `tools/web serve` serves it (with its Cache-Control), on a free port."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(PageHandler, directory=site))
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


# How much of a 640x350 picture beside the page the canvas shows, each of its pixels a block of whole
# multiples; and the multiples.
SHOWN_AS = """(async () => {
  const image = new Image();
  image.src = 'PICTURE';
  await image.decode();
  const scratch = document.createElement('canvas');
  scratch.width = 640;
  scratch.height = 350;
  scratch.getContext('2d').drawImage(image, 0, 0);
  const want = scratch.getContext('2d').getImageData(0, 0, 640, 350).data;
  const canvas = document.getElementById('screen');
  const across = canvas.width / 640, down = canvas.height / 350;
  const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let same = 0;
  for (let y = 0; y < 350; ++y) {
    for (let x = 0; x < 640; ++x) {
      const i = (y * 640 + x) * 4, j = ((y * down + down - 1) * canvas.width + x * across + across - 1) * 4;
      if (want[i] === got[j] && want[i + 1] === got[j + 1] && want[i + 2] === got[j + 2]) ++same;
    }
  }
  return [same / (640 * 350), across, down];
})()"""


def wait_for_text(browser, text, timeout=DEADLINE):
    """Waits until the page's text screen is `text`; True if it came."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if page_text(browser) == text:
            return True
        time.sleep(0.05)
    return False


def wait_state(browser, done, timeout=DEADLINE):
    """Waits until the page's state (as state.json) satisfies `done`; returns it, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        state = page_state(browser)
        if done(state):
            return state
        time.sleep(0.03)
    return None


def wait_settled(read, still=0.4, timeout=DEADLINE):
    """Waits until `read()` gives the same value for `still` seconds; returns that value."""
    deadline = time.monotonic() + timeout
    value, since = read(), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = read()
        if now != value:
            value, since = now, time.monotonic()
        elif time.monotonic() - since >= still:
            break
    return value


# The end-of-game menu's question, "Would you like to play again?", is drawn over whatever the field
# shows: these rows of the graphics page are the menu's alone (the blinking key letters are below them).
MENU_ROWS, MENU_COLUMNS = range(104, 132), range(180, 470)


def menu_part(frame):
    return b"".join(frame[y * 640 + MENU_COLUMNS.start:y * 640 + MENU_COLUMNS.stop] for y in MENU_ROWS)


def wait_for_menu(browser, menu_frame, timeout=DEADLINE):
    """Waits until the page shows the end-of-game menu (as `menu_frame`, a headless run's, shows it)."""
    want = menu_part(menu_frame)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if page_state(browser)["mode"] == "graphics" and menu_part(page_frame(browser)) == want:
            return True
        time.sleep(0.05)
    return False


def table_of(state):
    return [(entry["name"], entry["score"]) for entry in state["game"]["HighScoreTable"]]


DEFAULT_TABLE = [("NoName", 0)] * 7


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


def wait_stored(browser, wanted, timeout=DEADLINE):
    """Waits until the stored high-score file is as `wanted` says; returns its bytes, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        data = stored_file(browser)
        if wanted(data):
            return data
        time.sleep(0.1)
    return None


def start_page(browser, url, title_text):
    """Loads the page afresh, clicks it and waits for the title."""
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    browser.click(width // 2, height // 2)
    return browser.wait_for("zelmor.started()", DEADLINE) and wait_for_text(browser, title_text)


def apart(a, b):
    """Two rectangles (left, top, right, bottom) that do not overlap."""
    return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]


def rect(browser, selector):
    return browser.evaluate(f"(r => [r.left, r.top, r.right, r.bottom])"
                            f"(document.querySelector('{selector}').getBoundingClientRect())")


def ended_outside(browser):
    """The page's line that the game has ended is shown, and not over the picture."""
    text = browser.evaluate("document.getElementById('note').textContent")
    return text.startswith("The game has ended") and apart(rect(browser, "#note"), rect(browser, "#screen"))


def screen_words(text):
    return bytes(text[i] for i in range(0, len(text), 2)).decode("cp437")


class Play:
    """Steers the marker with key events (or swipes, through `steer`) and follows the game through its
    state. The bouncing line moves on the real clock, so a cut may meet it: each cut is tried again a few
    times."""

    TOP, BOTTOM = 21, 327  # the rows where the marker's travel up or down ends

    def __init__(self, browser, shots, steer=None, any_key=None):
        self.browser, self.shots = browser, Shots(browser, shots.folder)
        self.steer = steer or browser.key
        self.any_key = any_key or (lambda: browser.key(" "))
        self.captures = self.lives_lost = self.levels_done = 0

    def game(self):
        return page_state(self.browser)["game"]

    def wait(self, done, timeout):
        deadline = time.monotonic() + timeout
        while True:
            game = self.game()
            if done(game) or time.monotonic() > deadline:
                return game
            time.sleep(0.03)

    def life_lost(self, before):
        """Waits out the life loss that took the marker back to its start."""
        self.lives_lost += 1
        self.wait(lambda g: g["playerY"] == self.BOTTOM and g["playerX"] == 320 and g["trailCount"] == 0, DEADLINE)

    def go_to(self, x):
        """Along the band the marker is on, to about `x`."""
        game = self.game()
        if abs(game["playerX"] - x) < 8:
            return
        self.steer("Right" if x > game["playerX"] else "Left")
        # Until it is there, or has stopped short of it (at the end of its band).
        deadline, last, since = time.monotonic() + DEADLINE, None, time.monotonic()
        while time.monotonic() < deadline:
            at = self.game()["playerX"]
            if abs(at - x) < 8 or at in (24, 616):
                return
            if at != last:
                last, since = at, time.monotonic()
            elif time.monotonic() - since > 0.5:
                return
            time.sleep(0.03)

    def red_columns(self):
        frame = page_frame(self.browser)
        # The marker runs on a little after it was seen at the column: the columns beside it are red too.
        return [x for x in range(72, 572, 4)
                if all(frame[y * 640 + x + dx] == 4 for y in (60, 175, 290) for dx in (-32, -16, 0, 16, 32))]

    def go_to_red_column(self):
        """Along the band to a column of the field that is still red all the way, far from the line (once
        the field is drawn: at the start of a game or a level it is drawn a moment after the mode is set)."""
        game = self.game()
        line = [game["lineX1"], game["lineX2"], *game["historyX1"], *game["historyX2"]]
        deadline = time.monotonic() + 30
        while not (red := self.red_columns()) and time.monotonic() < deadline:
            time.sleep(0.05)
        if red:
            self.go_to(max(red, key=lambda x: min(abs(x - lx) for lx in line)))
        return bool(red)

    def cut(self, shot, tries=5):
        """One cut across the field, up or down from the band the marker is on, as far from the bouncing
        line as the field allows."""
        for _ in range(tries):
            before = self.game()
            if before["lives"] <= 1 or not self.go_to_red_column():
                return False  # the last life is kept for the end menu
            before = self.game()
            key = "Down" if before["playerY"] == self.TOP else "Up"
            self.steer(key)
            # The cut is over when it captured, or when the marker is off its band with no trail left (it
            # may end on the edge of a part captured before, short of the far band), or a life went.
            game = self.wait(lambda g: g["PercentCleared"] > before["PercentCleared"] or
                             (g["playerY"] != before["playerY"] and g["stepsOnRed"] == 0 and g["trailCount"] == 0) or
                             g["lives"] < before["lives"] or g["level"] != before["level"], DEADLINE)
            if game["PercentCleared"] == before["PercentCleared"] and game["lives"] == before["lives"]:
                # Off the band with the trail gone: the part it cut off is being filled; then it is counted.
                game = self.wait(lambda g: g["PercentCleared"] > before["PercentCleared"] or
                                 g["level"] != before["level"] or g["lives"] < before["lives"], 10)
            if game["lives"] < before["lives"]:
                print(f"a cut at x {before['playerX']} met the line", flush=True)
                self.life_lost(before)
                continue
            if game["PercentCleared"] > before["PercentCleared"] or game["level"] != before["level"]:
                self.captures += 1
                self.shots.take(f"{shot}-cut-{self.captures}")
                self.level_panel(before["level"])
                return True
        return False

    def lose_life_by_reversal(self, tries=3):
        """Into the red field and straight back: a reversal on red costs a life. The key back waits until
        the game has counted steps on red, however slowly a busy machine runs the page."""
        for _ in range(tries):
            self.go_to_red_column()
            before = self.game()
            into = "Down" if before["playerY"] == self.TOP else "Up"
            self.steer(into)
            self.wait(lambda g: g["stepsOnRed"] >= 2 or g["lives"] < before["lives"], DEADLINE)
            self.steer("Up" if into == "Down" else "Down")
            # Either the life goes, or the marker got back off the red (to a band, or to the edge of a part
            # captured before) before the reversal counted: then it tries again from there.
            game = self.wait(lambda g: g["lives"] < before["lives"] or (g["stepsOnRed"] == 0 and g["trailCount"] == 0),
                             DEADLINE)
            if game["lives"] < before["lives"]:
                self.shots.take("11-life-lost")
                self.life_lost(before)
                return

    def level_panel(self, level):
        """A capture that completed level `level`: its panel waits for a key, which then starts the next."""
        game = self.game()
        if game["level"] == level and game["PercentCleared"] <= {1: 65, 2: 60, 3: 55}.get(level, 50):
            return
        # The fanfare, then the panel: its last line is drawn as the level's number goes up.
        self.wait(lambda g: g["level"] > level, DEADLINE)
        self.shots.take("12-level-done")
        self.levels_done += 1
        self.any_key()
        self.wait(lambda g: g["playerY"] == self.BOTTOM and g["playerX"] == 320 and g["trailCount"] == 0, DEADLINE)


class Shots:
    def __init__(self, browser, folder):
        self.browser, self.folder = browser, folder

    def take(self, name):
        self.take_of(self.browser, name)

    def take_of(self, browser, name):
        path = os.path.join(self.folder, name + ".png")
        browser.screenshot(path)
        print(f"screenshot: {path}", flush=True)


def centre(box):
    return (box[0] + box[2]) / 2, (box[1] + box[3]) / 2


class Run:
    """One part's run: its scratch folder (with a copy of the page's folder, so that a recording or a
    changed build can be put beside the page), its server, its browsers and its headless runs."""

    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix=f"zelmor-page-{args.part}-")
        self.shots = Shots(None, args.shots or os.path.join(self.work, "shots"))
        os.makedirs(self.shots.folder, exist_ok=True)
        self.site = os.path.join(self.work, "site")
        shutil.copytree(args.site, self.site)
        self.server, self.url = serve(self.site)
        self.browsers = []
        self.figures = {}
        self._runs = 0

    def browser(self, **options):
        browser = Browser(**options)
        self.browsers.append(browser)
        if self.shots.browser is None:
            self.shots.browser = browser
        return browser

    def folder(self, table=None):
        """A new folder for a headless run, with the high-score file `table` (bytes) or none."""
        self._runs += 1
        folder = os.path.join(self.work, f"run-{self._runs}")
        os.makedirs(folder)
        if table is not None:
            with open(os.path.join(folder, "zelmrec.dta"), "wb") as f:
                f.write(table)
        return folder

    def headless(self, keys, *extra, table=None):
        return headless(self.args.zelmor, keys, self.folder(table), *extra)

    def close(self):
        for browser in self.browsers:
            if browser.console:
                print("the page's console:\n  " + "\n  ".join(browser.console[-30:]))
            browser.close()
        self.server.shutdown()
        self.server.server_close()


# Headless runs for the screens the page is compared with.
TITLE = ""
SIGN_IN = "Space"
SIGNED_IN = 'Space "bob" Enter "10" Enter "y" Enter'
END_MENU = SIGNED_IN + " wait:1000 Esc wait:3000"
FAREWELL = END_MENU + ' "n" wait:3000 Space'
HIGH_SCORES = '"s"'
RESET_THEN_HIGH_SCORES = '"s" F1 wait:3000 "s"'  # F1 on the high-score screen resets the table


def text_of(run, keys, *extra, table=None):
    return run.headless(keys, *extra, table=table)[1]


def sign_in(browser, sign_in_text):
    """From the title: Space, the calibration if the game has it, then the sign-in form, answered as Bob
    at speed 10 with sound; True once the game plays with those answers."""
    browser.key(" ")
    if not wait_for_text(browser, sign_in_text):
        return False
    browser.type("bob")
    browser.key("Enter")
    browser.type("10")
    browser.key("Enter")
    browser.type("y")
    browser.key("Enter")
    return wait_state(browser, lambda s: s["mode"] == "graphics" and s["game"]["PlayerName"] == "Bob") is not None


def end_by_n(browser, menu_frame):
    """Escape in play, then N at the end-of-game menu; True if the menu came."""
    browser.key("Escape")
    shown = wait_for_menu(browser, menu_frame)
    browser.key("n")
    return shown


# ---- the parts ----

def desktop(run):
    """A desktop browser: the card, the title, keys that stay the browser's, the rules, the hidden tab,
    the calibration, a held key, Pause, the sign-in, play steered by key events, and the end."""
    args, shots, url, figures = run.args, run.shots, run.url, run.figures
    browser = run.browser()
    if args.measure:
        files = sorted(os.listdir(args.site))
        raw = sum(os.path.getsize(os.path.join(args.site, f)) for f in files)
        packed = sum(len(gzip.compress(open(os.path.join(args.site, f), "rb").read(), 9)) for f in files)
        figures["size"] = f"{raw} bytes in {len(files)} files, {packed} gzip-compressed"

    # The title, as the headless run shows it while it waits for the first key.
    folder = run.folder()
    _, title_text, _ = headless(args.zelmor, TITLE, folder)
    shutil.copy(os.path.join(folder, "dump", "screen.png"), os.path.join(run.site, "title.png"))
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    card = browser.evaluate("document.getElementById('card').hidden ? '' : document.getElementById('card').textContent")
    check(browser.evaluate("document.getElementById('message').textContent") == "tap or click to start" and
          all(words in card for words in ("ZELMOR", "cursor keys steer", "swipe to steer", "has sound")),
          "until the browser allows sound the page's card says what it is, how to play, that it sounds, "
          "and \"tap or click to start\"")
    check(not browser.evaluate("zelmor.started()"), "the game waits for the click")
    shots.take("1-click-to-start")
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    browser.click(width // 2, height // 2)
    check(browser.wait_for("zelmor.started()", DEADLINE), "a click starts the game")
    check(wait_for_text(browser, title_text), "the title is revealed as in a headless run, cell by cell")
    sound = browser.evaluate("zelmor.page.sound")
    check(sound["audible"] > 0, f"the reveal's tones sound ({sound['audible']} of {sound['blocks']} blocks)")
    check(browser.wait_for("!zelmor.page.sound.connected", DEADLINE),
          "when the speaker has fallen silent the page's sound node is disconnected")
    shown = browser.evaluate(SHOWN_AS.replace("PICTURE", "title.png"))
    check(shown[0] >= 0.95 and shown[1] == int(shown[1]) and shown[2] == int(shown[2]),
          f"the canvas holds the headless run's title blown up {shown[1]} x {shown[2]} times "
          f"({shown[0]:.2%} of its pixels the same; what blinks may not be)")
    timings = browser.evaluate("zelmor.page.timings")
    figures["load to ready (click to start)"] = f"{timings['ready']:.0f} ms"
    figures["click to the first frame of the title"] = f"{timings['firstPaint'] - timings['started']:.0f} ms"
    shots.take("2-title")
    picture, room, button = rect(browser, "#screen"), rect(browser, "#view"), rect(browser, "#fullscreen")
    w, h = picture[2] - picture[0], picture[3] - picture[1]
    check(abs(w / h - 4 / 3) < 0.01 and room[2] - room[0] == width and
          (abs(w - (room[2] - room[0])) <= 1 or abs(h - (room[3] - room[1])) <= 1) and height - h < 50,
          f"the picture fills the window at 4:3 but for a bar below it ({w:.0f}x{h:.0f} in {width}x{height})")
    check(apart(button, picture) and button[3] <= height, "the fullscreen button is beside the picture, not on it")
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
    rules_text = text_of(run, '"r"', "--linger", "5000")
    browser.key("r")
    check(wait_for_text(browser, rules_text), "R shows the rules as in a headless run")
    shots.take("3-rules")
    browser.key(" ")
    check(wait_for_text(browser, title_text), "a key goes back to the title")

    # Space: the speed calibration (when the game has it), then the sign-in form. The tab is hidden for a
    # while in the middle of the calibration's waits, or else at the form.
    sign_in_text = text_of(run, SIGN_IN, "--linger", "10000")
    space_at = time.monotonic()
    browser.key(" ")
    calibrating = browser.wait_for("zelmor.state().mode === 'graphics' || zelmor.state().cursor[1] > 1",
                                   DEADLINE) and page_state(browser)["mode"] == "graphics"
    if calibrating:
        shots.take("4-calibration")
    else:
        check(wait_for_text(browser, sign_in_text), "Space shows the sign-in form, as headless")
    other = browser.command("Target.createTarget", {"url": "about:blank"}, session=None)["targetId"]
    check(browser.wait_for("document.visibilityState === 'hidden'", DEADLINE), "another tab in front hides the page")
    hidden_from = page_state(browser)
    time.sleep(2.0)  # how long nothing may happen: the clock must not move meanwhile
    hidden_to = page_state(browser)
    hidden = browser.evaluate("document.visibilityState") == "hidden"
    browser.command("Target.closeTarget", {"targetId": other}, session=None)
    check(hidden and hidden_to["clockMs"] == hidden_from["clockMs"],
          f"the game's clock stands still while the tab is hidden (at {hidden_from['clockMs']} ms, "
          f"{hidden_to['clockMs'] - hidden_from['clockMs']} ms on in 2 s)")
    check(wait_for_text(browser, sign_in_text), "then the sign-in form, as headless")
    if calibrating:
        # The page ran for at most the time since Space less the 2 s hidden, and the game's clock is never
        # ahead of the page's by more than one wait: a calibration that counted the hidden time would
        # measure about all the time since Space. A busy machine makes both longer alike.
        shown_seconds = time.monotonic() - space_at - 2.0
        state = page_state(browser)
        measured = state["game"]["measuredSeconds"] + state["game"]["measuredMilli"] / 1000
        during = hidden_from["mode"] == "graphics"
        check(6.3 <= measured and (not during or measured < shown_seconds + 1.0) and
              state["game"]["CalibrationFactor"] == 1,
              f"the calibration measured its 64 waits of 100 ms" +
              (f" without the hidden time ({measured:.3f} s in {shown_seconds:.1f} s shown)" if during else
               f" ({measured:.3f} s; it ended before the tab was hidden)"))
    shots.take("5-sign-in")

    # A key held for 2 s types itself at the PC keyboard's rate, not the browser's: its keystroke and about
    # 17 repeats (the first after 500 ms, then 10.9 a second), however many repeated events the browser
    # sends meanwhile. Escape then clears the line.
    def count_x():
        return page_text(browser)[0::2].count(b"x")
    before = count_x()
    browser.hold("x", 2.0)
    held = wait_settled(count_x) - before
    check(15 <= held <= 20, f"a key held for 2 s typed {held} times, about 18 as on the PC (the browser sent 60)")
    browser.key("Escape")
    check(wait_for_text(browser, sign_in_text), "Escape clears the held key's line")

    # Pause holds the PC: the game's clock stands still until the next key, which only ends the pause (the
    # "q" never reaches the name, which below is "Bob"). The clock is read once it has stopped; then it may
    # not move for 1.5 s; after the "q" it goes on, by no more than the time since.
    def clock():
        return page_state(browser)["clockMs"]
    browser.key("Pause")
    paused_from = wait_settled(clock, still=0.3)
    time.sleep(1.5)  # how long nothing may happen
    paused_to = clock()
    browser.key("q")
    q_at = time.monotonic()
    moved = wait_state(browser, lambda s: s["clockMs"] > paused_to)
    since_q = (time.monotonic() - q_at) * 1000
    went_on = moved["clockMs"] if moved else paused_to
    check(paused_to == paused_from and paused_to < went_on <= paused_to + since_q + 100,
          f"Pause holds the game's clock ({paused_to - paused_from} ms on in 1.5 s; then {went_on - paused_to} ms "
          f"on in {since_q:.0f} ms)")

    # The answers, typed; the playfield then shows as in the headless run of the same answers.
    browser.type("bob")
    browser.key("Enter")
    browser.type("10")
    browser.key("Enter")
    browser.type("y")
    browser.key("Enter")
    check(wait_state(browser, lambda s: s["mode"] == "graphics" and s["game"]["PlayerName"] == "Bob") is not None,
          "the sign-in's answers reach the game (\"bob\" becomes \"Bob\")")
    state = page_state(browser)
    check(state["game"]["tickDelay"] == 10 and state["game"]["SoundOff"] is False, "speed 10 with sound")
    shots.take("6-playfield")

    # Play at speed 10, steered by real key events: cuts up the field, a reversal on red that costs a life,
    # and whatever the bouncing line does to a trail meanwhile.
    if args.measure:
        page, whole = tab_cpu(browser, 10)
        figures["CPU in play at speed 10 (the line moving, the marker still)"] = \
            f"page {page:.1%} of a core, whole browser {whole:.1%}"
    play = Play(browser, shots)
    play.cut("10")
    play.lose_life_by_reversal()
    for _ in range(4):
        if play.captures >= 3:
            break
        play.cut("13")
    check(play.captures >= 3, f"{play.captures} cuts captured parts of the field")
    check(play.lives_lost >= 1, f"{play.lives_lost} lives lost")
    game = play.game()
    check(game["Score"] == game["PercentCleared"] * 10 + game["LevelBaseScore"] and game["HighScore"] > 0,
          f"the score agrees with the share cleared (score {game['Score']}, best {game['HighScore']})")

    # Escape, N: the run's best goes into the high-score file and the game ends through the farewell.
    _, farewell_text, _ = run.headless(FAREWELL)
    _, _, menu_frame = run.headless(END_MENU)
    check(end_by_n(browser, menu_frame), "Escape in play opens the end-of-game menu")
    shots.take("15-end-menu")
    check(wait_for_text(browser, farewell_text), "N at the menu: the farewell screen, as headless")
    browser.key(" ")
    check(browser.wait_for("zelmor.page.exit !== undefined", DEADLINE) and
          browser.evaluate("zelmor.page.exit") == {"exitCode": 0, "reason": "halt", "problem": ""},
          "the game ends with exit code 0")
    check(page_text(browser) == farewell_text, "on the farewell screen, as headless")
    check(ended_outside(browser), "the page says the game has ended, beside the farewell, not over it")
    shots.take("16-ended")
    check(wait_stored(browser, lambda data: data is not None and data.startswith(b"Bob\r\n")) is not None,
          "the browser's storage holds the high-score file with Bob's score first")

    if args.measure:
        # A browser that lets pages sound at once starts the game without the click: from the address to
        # the title's first frame, and to the whole title, in a fresh profile (nothing cached).
        eager = run.browser(extra_args=["--autoplay-policy=no-user-gesture-required"])
        eager.navigate(url)
        eager.wait_for("window.zelmor && zelmor.page.timings.firstPaint !== null", DEADLINE)
        wait_for_text(eager, title_text)
        revealed = eager.evaluate("performance.now()")
        first = eager.evaluate("zelmor.page.timings.firstPaint")
        figures["load to the title, sound allowed"] = f"first frame {first:.0f} ms, revealed {revealed:.0f} ms"


def reload_when_stored(browser, url, after):
    """Reloads the page as soon as what the program wrote is in the storage; says how long that took."""
    took = browser.evaluate("(at => zelmor.page.whenStored().then(() => performance.now() - at))(performance.now())")
    print(f"stored {took:.0f} ms after the game was seen to have written it ({after})", flush=True)
    browser.navigate(url)


def storage(run):
    """The high-score file in the browser's storage: a new best score and a reset are kept, also when the
    player reloads the page at once (the page stores a changed file at its next wait, not later)."""
    browser = run.browser()
    url, shots = run.url, run.shots
    title_text, sign_in_text = text_of(run, TITLE), text_of(run, SIGN_IN, "--linger", "10000")
    _, _, menu_frame = run.headless(END_MENU)
    check(start_page(browser, url, title_text), "the title")
    check(wait_stored(browser, lambda data: data is not None) is not None,
          "the high-score file the game made at its start is in the browser's storage")
    check(sign_in(browser, sign_in_text), "Bob signs in and plays")
    play = Play(browser, shots)
    for _ in range(10):  # the line may stand in the way for a while
        if play.captures or play.cut("s"):
            break
    score = play.game()["HighScore"]
    check(play.captures >= 1 and score > 0, f"a cut captures part of the field (best score {score})")

    # Escape, N: the best score is entered and written; the reload comes as soon as the page has handed
    # the file to the storage, which it does before the program runs on (it looked every 250 ms, and a
    # reload in between lost the file).
    check(end_by_n(browser, menu_frame), "Escape in play opens the end-of-game menu")
    # The farewell's reveal sounds once the file is written.
    check(wait_state(browser, lambda s: table_of(s)[0] == ("Bob", score) and s["speakerHz"] > 0) is not None,
          "N enters Bob's score first in the table, and the farewell begins")
    reload_when_stored(browser, url, "N")
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    stored = stored_file(browser)
    check(stored is not None and stored.startswith(b"Bob\r\n"),
          "reloaded right after N, the browser's storage holds the file with Bob's score first")
    table_text = text_of(run, HIGH_SCORES, "--linger", "5000", table=stored or b"")
    reset_text = text_of(run, RESET_THEN_HIGH_SCORES, "--linger", "5000", table=stored or b"")
    check(start_page(browser, url, title_text), "the title again")
    browser.key("s")
    check(wait_for_text(browser, table_text) and "Bob" in screen_words(table_text),
          "after the reload the high-score screen shows Bob's score, as headless")
    shots.take("s-high-scores-after-reload")

    # F1 on the high-score screen resets the table; the reload comes as soon as the game has reset it.
    browser.key("F1")
    # The title's reveal sounds once the reset table is written.
    check(wait_state(browser, lambda s: table_of(s) == DEFAULT_TABLE and s["speakerHz"] > 0) is not None,
          "F1 resets the table, and the title comes again")
    reload_when_stored(browser, url, "F1")
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    stored = stored_file(browser)
    check(stored is not None and b"Bob" not in stored and stored.startswith(b"NoName\r\n"),
          "reloaded right after F1, the browser's storage holds the reset table")
    check(start_page(browser, url, title_text), "the title once more")
    browser.key("s")
    check(wait_for_text(browser, reset_text), "and the high-score screen shows the reset table, as headless")


def offline(run):
    """The manifest and the service worker: a changed page is what a reload gets, and with the server gone
    the page still starts the game, with the high scores the browser's storage holds."""
    browser, url, site, server = run.browser(), run.url, run.site, run.server
    title_text, table_text = text_of(run, TITLE), text_of(run, HIGH_SCORES, "--linger", "5000")
    check(start_page(browser, url, title_text), "the title")
    manifest = browser.evaluate("fetch(document.querySelector('link[rel=manifest]').href).then(r => r.json())")
    icons = browser.evaluate("Promise.all(%s.map(i => new Promise(done => { const image = new Image(); "
                             "image.onload = () => done(image.naturalWidth); image.onerror = () => done(0); "
                             "image.src = i.src; })))" % json.dumps(manifest["icons"]))
    check(manifest["name"] == "ZELMOR" and manifest["display"] == "fullscreen" and
          icons[:2] == [192, 512] and icons[2] > 0,
          f"the manifest names the game and its icons, drawn from the desktop icon ({icons})")
    check(browser.wait_for("navigator.serviceWorker.ready.then(r => !!r.active && r.active.state === 'activated' "
                           "&& !!navigator.serviceWorker.controller)", DEADLINE),
          "the service worker looks after the page")
    check(browser.wait_for("caches.open('zelmor').then(c => c.keys()).then(k => k.length >= 9)", DEADLINE),
          "it has kept the page, the program and its data")
    check(wait_stored(browser, lambda data: data is not None) is not None,
          "and the storage holds the high-score file the game made")
    with open(os.path.join(site, "zelmor-page.js"), "a") as f:
        f.write("\nwindow.changedBuild = true;\n")
    browser.navigate(url)
    browser.wait_for("document.readyState === 'complete'", DEADLINE)
    check(browser.evaluate("window.changedBuild === true"), "a changed build is what a reload gets, not a kept copy")
    check(browser.wait_for("caches.match('zelmor-page.js').then(r => r && r.text()).then(t => !!t && "
                           "t.includes('changedBuild'))", DEADLINE), "and what is kept for offline")
    server.shutdown()
    server.server_close()
    try:
        socket.create_connection(server.server_address, timeout=5).close()
        gone = False
    except OSError:
        gone = True
    check(gone, "the server is gone")
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    browser.click(width // 2, height // 2)
    check(browser.wait_for("zelmor.started()", DEADLINE) and wait_for_text(browser, title_text),
          "offline, a reload starts the game: the page, the program and its data were kept")
    check(browser.evaluate("window.changedBuild === true"), "the changed build, as kept")
    browser.key("s")
    check(wait_for_text(browser, table_text), "and the high-score screen shows the table the storage keeps")


# A short game that the tests record headless and replay in the page: at speed 1 with seed 1, a cut up the
# field and along its top that claims half of it, a reversal on red that costs a life, an L from the top
# band that completes the level (a life back), then Escape at the level's panel, which ends the game, N
# and the farewell. It ends in a halt, so its replay also checks that the program halts after
# the recorded numbers of keyboard polls and waits.
RECORDED_GAME = ('Space wait:500 "ann" Enter "1" Enter "y" Enter wait:300 Up wait:400 Right wait:20 Down '
                 'wait:600 Left wait:60 Up wait:30 Down wait:1500 Up wait:100 Left wait:45 Down wait:50 Right '
                 'wait:1500 Esc wait:3000 "n" wait:3000 Space')


def replay(run):
    """A game recorded headless, replayed in the page: it ends on the same screens and state as the
    headless replay of the same recording. Neither replay changes the high-score file it finds (the page's
    storage keeps the table it holds); each plays with the table the recording brought."""
    args, url, site, shots = run.args, run.url, run.site, run.shots
    browser = run.browser()
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    # The storage first holds the table the game makes at its start.
    check(start_page(browser, url, text_of(run, TITLE)), "the title")
    kept = wait_stored(browser, lambda data: data is not None)
    check(kept is not None, "the storage holds the high-score file the game made")

    work = run.folder()
    recording = os.path.join(site, "game.replay")
    subprocess.run([args.zelmor, "--headless", "--seed", "1", "--keys", RECORDED_GAME, "--record", recording],
                   cwd=work, check=True, timeout=300, stdout=subprocess.DEVNULL)
    table = os.path.join(work, "zelmrec.dta")
    with open(table, "wb") as f:
        f.write(kept or b"")
    replayed = os.path.join(work, "replayed")
    subprocess.run([args.zelmor, "--headless", "--replay", recording, "--dump", replayed], cwd=work, check=True,
                   timeout=300, stdout=subprocess.DEVNULL)
    with open(os.path.join(replayed, "state.json")) as f:
        want = json.load(f)
    with open(table, "rb") as f:
        check(f.read() == kept, "the headless replay leaves the folder's high-score file as it was")
    with open(os.path.join(replayed, "files", "zelmrec.dta"), "rb") as f:
        replayed_table = f.read()
    browser.navigate(url + "?replay=game.replay")
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    browser.wait_for("zelmor.page.replay !== null", DEADLINE)
    browser.click(width // 2, height // 2)
    check(browser.wait_for("zelmor.page.exit !== undefined", 300), "the replay in the page ends")
    shots.take("r-replay-end")
    state = page_state(browser)
    ending = browser.evaluate("zelmor.page.exit")
    check(ending == {"exitCode": 0, "reason": "halt", "problem": ""},
          f"it halts after the recorded numbers of polls and waits ({ending})")
    keys = ("end", "exitCode", "mode", "cursor", "textAttr", "speakerHz", "game", "timer")
    same = [key for key in keys if state[key] == want[key]]
    check(len(same) == len(keys), f"the replay's end state is the headless replay's (the same: {', '.join(same)})")
    check(want["game"]["level"] == 2 and want["game"]["lives"] == 6, "the recorded game cleared a level and "
          "lost a life")
    with open(os.path.join(replayed, "framebuffer.bin"), "rb") as f:
        check(page_frame(browser) == f.read(), "the replay ends on the headless replay's graphics page")
    with open(os.path.join(replayed, "textbuffer.bin"), "rb") as f:
        check(page_text(browser) == f.read(), "and on its text screen")
    # The page's last waits have gone by: a file it stored would be in the storage by now.
    browser.evaluate("zelmor.page.whenStored()")
    check(b"Ann" in replayed_table and stored_file(browser) == kept,
          "and the browser's storage keeps its table, without the replay's Ann")

    # A damaged recording: the page says what is wrong with it and runs nothing.
    with open(os.path.join(site, "damaged.replay"), "w") as f:
        f.write("zelmor-replay 1\nseed 1 fixed\nkey 3 32\n")
    browser.navigate(url + "?replay=damaged.replay")
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    browser.wait_for("zelmor.page.replay !== null", DEADLINE)
    browser.click(width // 2, height // 2)
    browser.wait_for("zelmor.page.exit !== undefined", DEADLINE)
    message = browser.evaluate("document.getElementById('message').textContent")
    check(browser.evaluate("zelmor.page.exit.exitCode") == 2 and "cannot be read: line 3" in message,
          f"a damaged recording is refused with its line (\"{message}\")")


def phone(run):
    """A touch phone held upright: tapped to start and past the title, the answers typed through the text
    field with the phone's keyboard, the marker steered by swipes, Escape and N from the buttons; then
    the same page held sideways."""
    url, shots = run.url, run.shots
    texts = {"title": text_of(run, TITLE), "sign_in": text_of(run, SIGN_IN, "--linger", "10000"),
             "farewell": run.headless(FAREWELL)[1]}
    _, _, menu_frame = run.headless(END_MENU)
    browser = run.browser(width=412, height=915)
    browser.phone(412, 915)
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", DEADLINE)
    browser.tap(206, 450)
    check(browser.wait_for("zelmor.started()", DEADLINE), "phone: a tap on the card starts the game")
    check(wait_for_text(browser, texts["title"]), "phone: the title")
    picture, keys, button = rect(browser, "#screen"), rect(browser, "#keys"), rect(browser, "#fullscreen")
    check(picture[0] == 0 and picture[2] == 412 and picture[1] == 0 and abs(picture[3] - 309) <= 1 and
          picture[3] <= keys[1] and keys[3] <= 915 and apart(button, picture) and button[3] <= 915,
          f"phone upright: the picture as wide as the screen at the top ({picture}), the buttons below it "
          f"({keys}), the fullscreen button too")
    shots.take("p1-title")
    x, y = centre(picture)

    def tap_until(done):
        """Taps until `done` holds: a tap while a screen is still being revealed gives nothing, the next
        one, once the screen waits, does."""
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            browser.tap(x, y)
            if browser.evaluate(f"new Promise(ok => setTimeout(() => ok(!!({done})), 500))"):
                return True
        return False

    check(tap_until("zelmor.state().mode === 'graphics' || zelmor.state().game.LastKey === 32"),
          "phone: a tap on the title is its Space")
    check(wait_for_text(browser, texts["sign_in"]), "phone: the sign-in form, as headless")
    check(browser.wait_for("document.getElementById('note').textContent === 'tap to type'", DEADLINE),
          "phone: the bar says \"tap to type\" until the player taps")
    check(tap_until("document.activeElement === document.getElementById('typing')"),
          "phone: a tap on the form puts the focus on the text field (the phone's keyboard)")
    check(browser.evaluate("document.getElementById('note').textContent") == "",
          "phone: and says it no more once the player has tapped")
    # The speed is mistyped and put right with the keyboard's Backspace.
    for step in ("ann", "Enter", "1O", "Backspace", "0", "Enter", "y", "Enter"):
        if step in ("Enter", "Backspace"):
            browser.key(step)
        else:
            browser.insert_text(step)
    state = wait_state(browser, lambda s: s["mode"] == "graphics" and s["game"]["PlayerName"] == "Ann")
    check(state is not None, "phone: the answers typed into the text field reach the game (\"ann\" becomes \"Ann\")")
    check(state is not None and state["game"]["tickDelay"] == 10 and state["game"]["SoundOff"] is False,
          "phone: speed 10 (after a correction) with sound")
    # The program lets go of the text field as it stops reading a line; the page puts the keyboard away
    # at its next frame.
    check(browser.wait_for("document.activeElement !== document.getElementById('typing')", DEADLINE),
          "phone: the keyboard goes away in play")
    shots.take("p2-playfield")

    def swipe(direction):
        dx, dy = {"Up": (0, -80), "Down": (0, 80), "Left": (-80, 0), "Right": (80, 0)}[direction]
        browser.swipe(x - dx / 2, y - dy / 2, dx, dy)

    def tap():
        browser.tap(x, y)

    def pass_panel():
        """Taps until the next level has begun: a tap is the panel's key once it looks at the keyboard."""
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            tap()
            if wait_state(browser, lambda s: s["game"]["playerY"] == Play.BOTTOM and s["game"]["playerX"] == 320 and
                          s["game"]["trailCount"] == 0 and s["game"]["PercentCleared"] == 0, 1):
                return

    play = Play(browser, shots, steer=swipe, any_key=pass_panel)
    keys = rect(browser, "#keys")

    # A tap in play stops a running marker, as any key does on the desktop.
    def marker_x():
        return play.game()["playerX"]
    swipe("Left")
    moving = wait_state(browser, lambda s: s["game"]["playerX"] < 320)
    tap()
    stopped = wait_settled(marker_x)
    check(moving is not None and 24 < stopped < 320,
          f"phone: a tap in play stops the running marker (at x {stopped}, the band's end at 24)")
    # A swipe on the free screen below the buttons steers.
    below = (keys[3] + 915) / 2
    before = play.game()["playerX"]
    browser.swipe(206 - 40, below, 80, 0)
    check(wait_state(browser, lambda s: s["game"]["playerX"] > before) is not None,
          "phone: a swipe below the buttons steers the marker")
    tap()
    wait_settled(marker_x)
    # A thumb that starts on Esc and slides up onto the picture steers (up); it does not press Esc.
    escape = centre(rect(browser, "#keys button[data-key=Escape]"))
    browser.touch([escape, (escape[0], escape[1] - 50), (escape[0], escape[1] - 100)])
    check(not wait_for_menu(browser, menu_frame, timeout=3) and page_state(browser)["end"] == "running",
          "phone: a touch that starts on Esc and slides onto the picture leaves the game running")

    for _ in range(20):  # the line may stand in the way for a while
        if play.captures or play.lives_lost >= 3 or play.cut("p3"):
            break
    check(play.captures >= 1, f"phone: swipes steer the marker across the field, and it captures "
                              f"({play.captures} cuts)")

    n = centre(rect(browser, "#keys button[data-key=n]"))
    browser.tap(*escape)
    check(wait_for_menu(browser, menu_frame), "phone: the Esc button opens the end-of-game menu")
    shots.take("p4-end-menu")
    browser.tap(*n)
    check(wait_for_text(browser, texts["farewell"]), "phone: the Esc button and N: the farewell")
    check(tap_until("zelmor.page.exit !== undefined") and
          browser.evaluate("zelmor.page.exit") == {"exitCode": 0, "reason": "halt", "problem": ""},
          "phone: a tap past the farewell ends the game")
    check(ended_outside(browser), "phone: the end is said below the picture, not over the farewell")
    shots.take("p5-ended")

    browser.phone(915, 412)
    browser.wait_for("innerWidth === 915", DEADLINE)

    def sideways():
        return (picture[1] <= 1 and picture[3] >= 411 and abs(picture[2] - picture[0] - 549) <= 1 and
                picture[2] <= keys[0] and keys[2] <= 915)
    # The page lays itself out anew on the resize that follows the turn, a moment later on a busy machine.
    deadline = time.monotonic() + DEADLINE
    while time.monotonic() < deadline:
        picture, keys = rect(browser, "#screen"), rect(browser, "#keys")
        if sideways():
            break
        time.sleep(0.1)
    check(sideways(), f"phone sideways: the picture as tall as the screen ({picture}), the buttons beside it "
                      f"({keys})")
    shots.take("p6-sideways")


def tab_cpu(browser, seconds):
    """Share of one core that the page's processes and the whole browser use over `seconds`."""
    pages, everything = browser.renderer_pids(), browser.all_pids()
    start_page, start_all, start = cpu_seconds(pages), cpu_seconds(everything), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (cpu_seconds(pages) - start_page) / elapsed, (cpu_seconds(everything) - start_all) / elapsed


PARTS = {"desktop": desktop, "phone": phone, "storage": storage, "offline": offline, "replay": replay}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zelmor")
    parser.add_argument("site")
    parser.add_argument("part", choices=sorted(PARTS))
    parser.add_argument("--shots")
    parser.add_argument("--measure", action="store_true")
    args = parser.parse_args()
    args.zelmor, args.site = os.path.abspath(args.zelmor), os.path.abspath(args.site)
    run = Run(args)
    try:
        PARTS[args.part](run)
    except (BrowserError, subprocess.SubprocessError, OSError, KeyError, TypeError) as error:
        # A wait that gives up, a page that stopped answering: said as the failure it is, not as a trace.
        failures.append(f"the test stopped: {type(error).__name__}: {error}")
        print(f"FAILED: the test stopped: {type(error).__name__}: {error}", flush=True)
    finally:
        run.close()
    if run.figures:
        print("figures:")
        for name, value in run.figures.items():
            print(f"  {name}: {value}")
    print(f"{args.part}: {passes} passed, {len(failures)} failed")
    for what in failures:
        print(f"  FAILED: {what}")
    if failures:
        print(f"the screenshots and runs are kept in {run.work}")
    else:
        shutil.rmtree(run.work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
