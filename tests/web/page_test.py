#!/usr/bin/env python3
"""The game's web page in headless chromium, played with real key and touch events and compared with
headless runs.

    page_test.py ZELMOR SITE [--shots DIR] [--measure]

ZELMOR is the native program (for the headless runs the page is compared with), SITE the page's folder
(tools/web builds it). --shots keeps the screenshots; --measure also takes the figures of the closing
note: the page's size, the time from load to the title, and the CPU of the tab at the title and in play.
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
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json"}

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


# A short game that the tests record headless and replay in the page: at speed 1 with seed 1, a cut up the
# field and along its top that claims half of it, a reversal on red that costs a life, an L from the top
# band that completes the level (a life back), then Escape at the level's panel, which ends the game, N
# and the farewell. It ends in a halt, so its replay also checks that the program halts after
# the recorded numbers of keyboard polls and waits.
RECORDED_GAME = ('Space wait:500 "ann" Enter "1" Enter "y" Enter wait:300 Up wait:400 Right wait:20 Down '
                 'wait:600 Left wait:60 Up wait:30 Down wait:1500 Up wait:100 Left wait:45 Down wait:50 Right '
                 'wait:1500 Esc wait:3000 "n" wait:3000 Space')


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


def wait_stored(browser, wanted, timeout=30):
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
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    browser.click(width // 2, height // 2)
    return wait_for_text(browser, title_text, 30)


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

    def move(self, key, seconds):
        self.browser.key(key)
        time.sleep(seconds)

    def life_lost(self, before):
        """Waits out the life loss that took the marker back to its start."""
        self.lives_lost += 1
        self.wait(lambda g: g["playerY"] == self.BOTTOM and g["playerX"] == 320 and g["trailCount"] == 0, 30)
        time.sleep(0.3)

    def go_to(self, x):
        """Along the band the marker is on, to about `x`."""
        game = self.game()
        if abs(game["playerX"] - x) < 8:
            return
        self.steer("Right" if x > game["playerX"] else "Left")
        self.wait(lambda g: abs(g["playerX"] - x) < 8 or g["playerX"] in (24, 616), 10)

    def go_to_red_column(self):
        """Along the band to a column of the field that is still red all the way, far from the line."""
        game = self.game()
        line = [game["lineX1"], game["lineX2"], *game["historyX1"], *game["historyX2"]]
        frame = page_frame(self.browser)
        # The marker runs on a little after it was seen at the column: the columns beside it are red too.
        red = [x for x in range(72, 572, 4)
               if all(frame[y * 640 + x + dx] == 4 for y in (60, 175, 290) for dx in (-32, -16, 0, 16, 32))]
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
            key, target = ("Down", self.BOTTOM) if before["playerY"] == self.TOP else ("Up", self.TOP)
            self.steer(key)
            game = self.wait(lambda g: (g["playerY"] == target and g["stepsOnRed"] == 0) or
                             g["lives"] < before["lives"] or g["level"] != before["level"], 30)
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
            self.wait(lambda g: g["stepsOnRed"] >= 2 or g["lives"] < before["lives"], 15)
            self.steer("Up" if into == "Down" else "Down")
            game = self.wait(lambda g: g["lives"] < before["lives"], 15)
            if game["lives"] < before["lives"]:
                self.shots.take("11-life-lost")
                self.life_lost(before)
                return
            # Not lost: the marker got back to a band; settle there before the next try.
            self.wait(lambda g: g["playerY"] in (self.TOP, self.BOTTOM, 333) and g["stepsOnRed"] == 0, 30)

    def level_panel(self, level):
        """A capture that completed level `level`: its panel waits for a key, which then starts the next."""
        game = self.game()
        if game["level"] == level and game["PercentCleared"] <= {1: 65, 2: 60, 3: 55}.get(level, 50):
            return
        # The fanfare, then the panel: its last line is drawn as the level's number goes up.
        self.wait(lambda g: g["level"] > level, 30)
        time.sleep(0.5)
        self.shots.take("12-level-done")
        self.levels_done += 1
        self.any_key()
        self.wait(lambda g: g["playerY"] == self.BOTTOM and g["playerX"] == 320 and g["trailCount"] == 0, 30)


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


def phone_game(args, shots, url, work, texts):
    """A touch phone held upright: tapped to start and past the title, the answers typed through the text
    field with the phone's keyboard, the marker steered by swipes, Escape and N from the buttons; then
    the same page held sideways."""
    browser = Browser(width=412, height=915)
    try:
        browser.phone(412, 915)
        browser.navigate(url)
        browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
        browser.tap(206, 450)
        check(browser.wait_for("zelmor.started()", 30), "phone: a tap on the card starts the game")
        check(wait_for_text(browser, texts["title"], 30), "phone: the title")
        picture, keys, button = rect(browser, "#screen"), rect(browser, "#keys"), rect(browser, "#fullscreen")
        check(picture[0] == 0 and picture[2] == 412 and picture[1] == 0 and abs(picture[3] - 309) <= 1 and
              picture[3] <= keys[1] and keys[3] <= 915 and apart(button, picture) and button[3] <= 915,
              f"phone upright: the picture as wide as the screen at the top ({picture}), the buttons below it "
              f"({keys}), the fullscreen button too")
        shots.take_of(browser, "p1-title")
        x, y = centre(picture)

        def tap_until(done):
            """Taps until `done` holds: a tap while a screen is still being revealed gives nothing, the next
            one, once the screen waits, does."""
            for _ in range(10):
                browser.tap(x, y)
                if browser.evaluate(f"new Promise(ok => setTimeout(() => ok(!!({done})), 500))"):
                    return True
            return False

        check(tap_until("zelmor.state().mode === 'graphics' || zelmor.state().game.LastKey === 32"),
              "phone: a tap on the title is its Space")
        check(wait_for_text(browser, texts["sign_in"], 60), "phone: the sign-in form, as headless")
        check(tap_until("document.activeElement === document.getElementById('typing')"),
              "phone: a tap on the form puts the focus on the text field (the phone's keyboard)")
        # The speed is mistyped and put right with the keyboard's Backspace.
        for step in ("ann", "Enter", "1O", "Backspace", "0", "Enter", "y", "Enter"):
            if step in ("Enter", "Backspace"):
                browser.key(step)
            else:
                browser.insert_text(step)
        check(browser.wait_for("zelmor.state().mode === 'graphics' && zelmor.state().game.PlayerName === 'Ann'", 30),
              "phone: the answers typed into the text field reach the game (\"ann\" becomes \"Ann\")")
        state = page_state(browser)
        check(state["game"]["tickDelay"] == 10 and state["game"]["SoundOff"] is False and
              not browser.evaluate("document.activeElement === document.getElementById('typing')"),
              "phone: speed 10 (after a correction) with sound, and the keyboard goes away in play")
        shots.take_of(browser, "p2-playfield")

        def swipe(direction):
            dx, dy = {"Up": (0, -80), "Down": (0, 80), "Left": (-80, 0), "Right": (80, 0)}[direction]
            browser.swipe(x - dx / 2, y - dy / 2, dx, dy)

        def tap():
            browser.tap(x, y)

        play = Play(browser, shots, steer=swipe, any_key=tap)
        for _ in range(20):  # the line may stand in the way for a while
            if play.captures or play.lives_lost >= 3 or play.cut("p3"):
                break
            time.sleep(0.5)
        check(play.captures >= 1, f"phone: swipes steer the marker across the field, and it captures "
                                  f"({play.captures} cuts)")
        before = play.game()
        tap()
        time.sleep(0.5)
        after = play.game()
        check(after["LastKey"] == before["LastKey"] and after["nextProbeStep"] == before["nextProbeStep"],
              "phone: a short tap in play gives the game no key")

        escape, n = (centre(rect(browser, f"#keys button[data-key={key}]")) for key in ("Escape", "n"))
        browser.tap(*escape)
        time.sleep(3.0)
        shots.take_of(browser, "p4-end-menu")
        browser.tap(*n)
        check(wait_for_text(browser, texts["farewell"], 30), "phone: the Esc button and N: the farewell")
        check(tap_until("zelmor.page.exit !== undefined") and
              browser.evaluate("zelmor.page.exit") == {"exitCode": 0, "reason": "halt", "problem": ""},
              "phone: a tap past the farewell ends the game")
        check(ended_outside(browser), "phone: the end is said below the picture, not over the farewell")
        shots.take_of(browser, "p5-ended")

        browser.phone(915, 412)
        browser.wait_for("innerWidth === 915", 10)

        def sideways():
            return (picture[1] <= 1 and picture[3] >= 411 and abs(picture[2] - picture[0] - 549) <= 1 and
                    picture[2] <= keys[0] and keys[2] <= 915)
        # The page lays itself out anew on the resize that follows the turn, a moment later on a busy machine.
        for _ in range(50):
            picture, keys = rect(browser, "#screen"), rect(browser, "#keys")
            if sideways():
                break
            time.sleep(0.2)
        check(sideways(), f"phone sideways: the picture as tall as the screen ({picture}), the buttons beside it "
                          f"({keys})")
        shots.take_of(browser, "p6-sideways")
    finally:
        browser.close()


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
    # A copy of the page's folder, so that a recording can be put beside the page.
    site = os.path.join(work, "site")
    shutil.copytree(args.site, site)
    server, url = serve(site)
    browser = Browser()
    shots = Shots(browser, shots_dir)
    try:
        run(args, browser, shots, server, url, work, site)
    finally:
        if browser.console:
            print("the page's console:\n  " + "\n  ".join(browser.console[-30:]))
        browser.close()
        server.shutdown()
    print(f"{passes} passed, {len(failures)} failed")
    if failures:
        print(f"the screenshots and runs are kept in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def run(args, browser, shots, server, url, work, site):
    figures = {}
    if args.measure:
        files = sorted(os.listdir(args.site))
        raw = sum(os.path.getsize(os.path.join(args.site, f)) for f in files)
        packed = sum(len(gzip.compress(open(os.path.join(args.site, f), "rb").read(), 9)) for f in files)
        figures["size"] = f"{raw} bytes in {len(files)} files, {packed} gzip-compressed"

    # The title, as the headless run shows it while it waits for the first key.
    _, title_text, _ = headless(args.zelmor, "", work)
    shutil.copy(os.path.join(work, "dump", "screen.png"), os.path.join(site, "title.png"))
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
    card = browser.evaluate("document.getElementById('card').hidden ? '' : document.getElementById('card').textContent")
    check(browser.evaluate("document.getElementById('message').textContent") == "tap or click to start" and
          all(words in card for words in ("ZELMOR", "cursor keys steer", "swipe to steer", "has sound")),
          "until the browser allows sound the page's card says what it is, how to play, that it sounds, "
          "and \"tap or click to start\"")
    check(not browser.evaluate("zelmor.started()"), "the game waits for the click")
    shots.take("1-click-to-start")
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    browser.click(width // 2, height // 2)
    check(browser.wait_for("zelmor.started()", 30), "a click starts the game")
    check(wait_for_text(browser, title_text, 30), "the title is revealed as in a headless run, cell by cell")
    sound = browser.evaluate("zelmor.page.sound")
    check(sound["audible"] > 0, f"the reveal's tones sound ({sound['audible']} of {sound['blocks']} blocks)")
    check(browser.wait_for("!zelmor.page.sound.connected", 10),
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
    _, rules_text, _ = headless(args.zelmor, '"r"', work, "--linger", "5000")
    browser.key("r")
    check(wait_for_text(browser, rules_text, 30), "R shows the rules as in a headless run")
    shots.take("3-rules")
    browser.key(" ")
    check(wait_for_text(browser, title_text, 30), "a key goes back to the title")

    # Space: the speed calibration (when the game has it), then the sign-in form. The tab is hidden for a
    # while in the middle of the calibration's waits, or else at the form.
    _, sign_in_text, _ = headless(args.zelmor, "Space", work, "--linger", "10000")
    space_at = time.monotonic()
    browser.key(" ")
    calibrating = browser.wait_for("zelmor.state().mode === 'graphics' || zelmor.state().cursor[1] > 1", 30) and \
        page_state(browser)["mode"] == "graphics"
    if calibrating:
        time.sleep(1.0)
        shots.take("4-calibration")
    else:
        check(wait_for_text(browser, sign_in_text, 60), "Space shows the sign-in form, as headless")
    other = browser.command("Target.createTarget", {"url": "about:blank"}, session=None)["targetId"]
    check(browser.wait_for("document.visibilityState === 'hidden'", 30), "another tab in front hides the page")
    hidden_from = page_state(browser)
    time.sleep(2.0)
    hidden_to = page_state(browser)
    hidden = browser.evaluate("document.visibilityState") == "hidden"
    browser.command("Target.closeTarget", {"targetId": other}, session=None)
    check(hidden and hidden_to["clockMs"] == hidden_from["clockMs"],
          f"the game's clock stands still while the tab is hidden (at {hidden_from['clockMs']} ms, "
          f"{hidden_to['clockMs'] - hidden_from['clockMs']} ms on in 2 s)")
    check(wait_for_text(browser, sign_in_text, 60), "then the sign-in form, as headless")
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
    time.sleep(0.3)
    held = count_x() - before
    check(15 <= held <= 20, f"a key held for 2 s typed {held} times, about 18 as on the PC (the browser sent 60)")
    browser.key("Escape")
    check(wait_for_text(browser, sign_in_text, 10), "Escape clears the held key's line")

    # Pause holds the PC: the game's clock stands still until the next key, which only ends the pause (the
    # "q" never reaches the name, which below is "Bob").
    browser.key("Pause")
    time.sleep(0.3)
    paused_from = page_state(browser)["clockMs"]
    time.sleep(1.5)
    paused_to = page_state(browser)["clockMs"]
    browser.key("q")
    time.sleep(0.5)
    went_on = page_state(browser)["clockMs"]
    check(paused_to == paused_from and paused_to < went_on < paused_to + 1500,
          f"Pause holds the game's clock ({paused_to - paused_from} ms on in 1.5 s; then {went_on - paused_to} ms "
          "on in 0.5 s)")

    # The answers, typed; the playfield then shows as in the headless run of the same answers.
    browser.type("bob")
    browser.key("Enter")
    browser.type("10")
    browser.key("Enter")
    browser.type("y")
    browser.key("Enter")
    check(browser.wait_for("zelmor.state().mode === 'graphics' && zelmor.state().game.PlayerName === 'Bob'", 30),
          "the sign-in's answers reach the game (\"bob\" becomes \"Bob\")")
    state = page_state(browser)
    check(state["game"]["tickDelay"] == 10 and state["game"]["SoundOff"] is False, "speed 10 with sound")
    time.sleep(1.0)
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
    _, farewell_text, _ = headless(args.zelmor, 'Space "bob" Enter "10" Enter "y" Enter wait:1000 Esc wait:3000 '
                                                '"n" wait:3000 Space', work)
    browser.key("Escape")
    time.sleep(3.0)
    shots.take("15-end-menu")
    browser.key("n")
    time.sleep(3.0)
    browser.key(" ")
    check(browser.wait_for("zelmor.page.exit !== undefined", 30) and
          browser.evaluate("zelmor.page.exit") == {"exitCode": 0, "reason": "halt", "problem": ""},
          "the game ends with exit code 0")
    check(page_text(browser) == farewell_text, "on the farewell screen, as headless")
    check(ended_outside(browser), "the page says the game has ended, beside the farewell, not over it")
    shots.take("16-ended")
    stored = wait_stored(browser, lambda data: data is not None and data.startswith(b"Bob\r\n"))
    check(stored is not None, "the browser's storage holds the high-score file with Bob's score first")

    # After a reload the high-score screen shows it, as a headless run with that file shows it; F1 resets
    # the table, and the next reload finds the reset one.
    with open(os.path.join(work, "zelmrec.dta"), "wb") as f:
        f.write(stored or b"")
    _, table_text, _ = headless(args.zelmor, '"s"', work, "--linger", "5000")
    _, default_text, _ = headless(args.zelmor, 'F1 wait:3000 "s"', work, "--linger", "5000")
    with open(os.path.join(work, "zelmrec.dta"), "rb") as f:
        default_file = f.read()
    start_page(browser, url, title_text)
    browser.key("s")
    check(wait_for_text(browser, table_text, 30) and "Bob" in screen_words(table_text),
          "after a reload the high-score screen shows Bob's score, as headless")
    shots.take("17-high-scores-after-reload")
    browser.key("F1")
    check(wait_stored(browser, lambda data: data == default_file) is not None,
          "F1 resets the table, and the reset table is stored")
    start_page(browser, url, title_text)
    browser.key("s")
    check(wait_for_text(browser, default_text, 30), "after the next reload the table is the reset one")

    # A game recorded headless, replayed in the page: it ends on the same screens and state as the headless
    # replay of the same recording. Neither replay changes the high-score file it finds (the page's storage
    # keeps the table it holds now); each plays with the table the recording brought.
    recording = os.path.join(site, "game.replay")
    table = os.path.join(work, "zelmrec.dta")
    with open(table, "wb") as f:
        f.write(default_file)
    subprocess.run([args.zelmor, "--headless", "--seed", "1", "--keys", RECORDED_GAME, "--record", recording],
                   cwd=work, check=True, timeout=120)
    with open(table, "wb") as f:
        f.write(default_file)
    replayed = os.path.join(work, "replayed")
    subprocess.run([args.zelmor, "--headless", "--replay", recording, "--dump", replayed], cwd=work, check=True,
                   timeout=120)
    with open(os.path.join(replayed, "state.json")) as f:
        want = json.load(f)
    with open(table, "rb") as f:
        check(f.read() == default_file, "the headless replay leaves the folder's high-score file as it was")
    with open(os.path.join(replayed, "files", "zelmrec.dta"), "rb") as f:
        replayed_table = f.read()
    browser.navigate(url + "?replay=game.replay")
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
    browser.wait_for("zelmor.page.replay !== null", 30)
    browser.click(width // 2, height // 2)
    check(browser.wait_for("zelmor.page.exit !== undefined", 120), "the replay in the page ends")
    shots.take("18-replay-end")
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
    check(b"Ann" in replayed_table and wait_stored(browser, lambda data: data == default_file) is not None,
          "and the browser's storage keeps its table, without the replay's Ann")

    # A damaged recording: the page says what is wrong with it and runs nothing.
    with open(os.path.join(site, "damaged.replay"), "w") as f:
        f.write("zelmor-replay 1\nseed 1 fixed\nkey 3 32\n")
    browser.navigate(url + "?replay=damaged.replay")
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
    browser.wait_for("zelmor.page.replay !== null", 30)
    browser.click(width // 2, height // 2)
    browser.wait_for("zelmor.page.exit !== undefined", 30)
    message = browser.evaluate("document.getElementById('message').textContent")
    check(browser.evaluate("zelmor.page.exit.exitCode") == 2 and "cannot be read: line 3" in message,
          f"a damaged recording is refused with its line (\"{message}\")")

    phone_game(args, shots, url, work, {"title": title_text, "sign_in": sign_in_text, "farewell": farewell_text})

    if args.measure:
        # A browser that lets pages sound at once starts the game without the click: from the address to
        # the title's first frame, and to the whole title, in a fresh profile (nothing cached).
        eager = Browser(extra_args=["--autoplay-policy=no-user-gesture-required"])
        try:
            eager.navigate(url)
            eager.wait_for("window.zelmor && zelmor.page.timings.firstPaint !== null", 30)
            wait_for_text(eager, title_text, 30)
            revealed = eager.evaluate("performance.now()")
            first = eager.evaluate("zelmor.page.timings.firstPaint")
            figures["load to the title, sound allowed"] = f"first frame {first:.0f} ms, revealed {revealed:.0f} ms"
        finally:
            eager.close()
        print("figures:")
        for name, value in figures.items():
            print(f"  {name}: {value}")

    offline(browser, server, url, site, title_text, default_text, width, height)


def offline(browser, server, url, site, title_text, table_text, width, height):
    """The manifest and the service worker: a changed page is what a reload gets, and with the server gone
    the page still starts the game, with the high scores the browser's storage holds."""
    manifest = browser.evaluate("fetch(document.querySelector('link[rel=manifest]').href).then(r => r.json())")
    icons = browser.evaluate("Promise.all(%s.map(i => new Promise(done => { const image = new Image(); "
                             "image.onload = () => done(image.naturalWidth); image.onerror = () => done(0); "
                             "image.src = i.src; })))" % json.dumps(manifest["icons"]))
    check(manifest["name"] == "ZELMOR" and manifest["display"] == "fullscreen" and
          icons[:2] == [192, 512] and icons[2] > 0,
          f"the manifest names the game and its icons, drawn from the desktop icon ({icons})")
    check(browser.wait_for("navigator.serviceWorker.ready.then(r => !!r.active && "
                           "!!navigator.serviceWorker.controller)", 30), "the service worker looks after the page")
    with open(os.path.join(site, "zelmor-page.js"), "a") as f:
        f.write("\nwindow.changedBuild = true;\n")
    browser.navigate(url)
    browser.wait_for("document.readyState === 'complete'", 30)
    check(browser.evaluate("window.changedBuild === true"), "a changed build is what a reload gets, not a kept copy")
    browser.wait_for("caches.match('zelmor-page.js').then(r => r && r.text()).then(t => !!t && "
                     "t.includes('changedBuild'))", 30)
    server.shutdown()
    server.server_close()
    try:
        socket.create_connection(server.server_address, timeout=5).close()
        gone = False
    except OSError:
        gone = True
    check(gone, "the server is gone")
    browser.navigate(url)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 30)
    browser.click(width // 2, height // 2)
    check(browser.wait_for("zelmor.started()", 30) and wait_for_text(browser, title_text, 30),
          "offline, a reload starts the game: the page, the program and its data were kept")
    browser.key("s")
    check(wait_for_text(browser, table_text, 30), "and the high-score screen shows the table the storage keeps")


if __name__ == "__main__":
    sys.exit(main())
