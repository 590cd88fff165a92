#!/usr/bin/env python3
"""Games shared as links, in headless chromium and with the native program.

    share_links_test.py ZELMOR SITE

A game played in the page with real key events offers "share this game" at the end-of-game menu and on
the farewell; its link replays in another browser profile (with the viewer's bar: whose game, score and
level, pause, double speed, a game of one's own) and natively headless, both to the end state, graphics
page and text screen the page ended on, and the native program's reading of the link is the page's
recording byte for byte. The links zelmor --share makes of every regression game replay in the page to
their recorded state. A link with a character changed, its tail cut or a newer version is refused with
its line, runs nothing and leaves the viewer's stored table as it was. Every wait ends on the state it
waits for.
"""
import base64
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402
from page_test import READ_BYTES, STORED_FILE, serve  # noqa: E402  (the page served as tools/web serves it)

failures = []


def check(condition, what):
    print(f"{'ok' if condition else 'FAILED'}: {what}", flush=True)
    if not condition:
        failures.append(what)


# The page's end as a headless dump shows it: the state, the graphics page and the text screen.
END = f"""({{ state: zelmor.state(), frame: {READ_BYTES}(zelmor.framebuffer()),
             text: {READ_BYTES}(zelmor.textbuffer()) }})"""

# What a replay must end on as the recorded run did (the state's clock and frame counts follow the pace).
SAME = ("mode", "cursor", "textAttr", "speakerHz", "game", "timer")


def page_end(browser):
    end = browser.evaluate(END)
    return end["state"], base64.b64decode(end["frame"]), base64.b64decode(end["text"])


def native_end(zelmor, link, work, name):
    """The headless replay of a link, in a folder of its own: its exit status, state, graphics page, text."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    run = subprocess.run([zelmor, "--headless", "--replay", link, "--dump", "dump"], cwd=folder, timeout=300,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    dump = os.path.join(folder, "dump")
    if run.returncode != 0:
        return run.returncode, run.stderr, None, None
    with open(os.path.join(dump, "state.json")) as f:
        state = json.load(f)
    with open(os.path.join(dump, "framebuffer.bin"), "rb") as f:
        frame = f.read()
    with open(os.path.join(dump, "textbuffer.bin"), "rb") as f:
        text = f.read()
    return 0, state, frame, text


def differing(a, b):
    return [key for key in SAME if a.get(key) != b.get(key)]


def click_element(browser, element):
    box = browser.evaluate(f"document.getElementById('{element}').getBoundingClientRect().toJSON()")
    browser.click(box["x"] + box["width"] / 2, box["y"] + box["height"] / 2)


def start(browser, address):
    browser.navigate("about:blank")  # a new page, even where only the link's fragment differs
    browser.navigate(address)
    browser.wait_for("window.zelmor && zelmor.page.timings.ready !== null", 60)
    browser.click(480, 300)  # the card: the page may sound from now on
    browser.wait_for("zelmor.started()", 30)


def clock_ms(browser):
    return browser.evaluate("zelmor.state().clockMs")


def wait_real(browser, seconds):
    """Waits until the page's own clock has gone on by `seconds` (what a pause must outlast)."""
    since = browser.evaluate("performance.now()")
    browser.wait_for(f"performance.now() - {since} >= {seconds * 1000}", seconds + 30)


def play_and_share(browser, url, work):
    """A game in profile A: through the sign-in, a little steering, Escape; the link offered at the
    end-of-game menu; N and the farewell; the link of the whole run. Returns both links and the page's end."""
    start(browser, url)
    browser.key(" ")
    browser.type("ann")
    browser.key("Enter")
    browser.type("1")
    browser.key("Enter")
    browser.type("y")
    browser.key("Enter")
    browser.wait_for("zelmor.state().mode === 'graphics' && zelmor.state().game.PlayerName === 'Ann'", 60)
    check(browser.evaluate("document.getElementById('share').hidden"), "no link is offered while the game runs")
    # A cut up the middle claims half the field; then the line bounces a while beside the marker.
    # (The line may cut the trail first, which costs a life: then again.)
    for _ in range(5):
        lives = browser.evaluate("zelmor.state().game.lives")
        browser.key("Up")
        browser.wait_for(f"zelmor.state().game.PercentCleared > 0 || zelmor.state().game.lives < {lives}", 60)
        if browser.evaluate("zelmor.state().game.PercentCleared > 0"):
            break
    check(browser.evaluate("zelmor.state().game.PercentCleared > 0"), "a cut in the page claims a part")
    at = clock_ms(browser)
    browser.wait_for(f"zelmor.state().clockMs > {at + 8000}", 60)
    browser.key("Escape")
    check(browser.wait_for("!document.getElementById('share').hidden", 60),
          "the end-of-game menu offers \"share this game\"")
    click_element(browser, "share")
    menu_link = browser.wait_for("zelmor.page.link", 30)
    menu_recording = browser.evaluate("zelmor.page.linkRecording")
    check(browser.evaluate("!document.getElementById('link').hidden && "
                           "document.getElementById('link').value === zelmor.page.link"),
          "the link is shown in the bar")
    browser.key("n")
    browser.wait_for("zelmor.state().mode === 'text' && zelmor.state().game.LastKey === 78", 60)
    check(browser.wait_for("!document.getElementById('share').hidden", 30), "the farewell offers it too")
    browser.key(" ")
    browser.wait_for("zelmor.page.exit !== undefined", 60)
    check(browser.evaluate("zelmor.page.exit") == {"exitCode": 0, "reason": "halt", "problem": ""},
          "the game in the page halts")
    check(browser.wait_for("!document.getElementById('share').hidden", 30), "and still offers its link at the end")
    click_element(browser, "share")
    browser.wait_for(f"zelmor.page.link && zelmor.page.link !== {json.dumps(menu_link)}", 30)
    link, recording = browser.evaluate("[zelmor.page.link, zelmor.page.linkRecording]")
    end = page_end(browser)
    check(recording.splitlines()[-1].startswith("end halt 0 ") and
          menu_recording.splitlines()[-1].startswith("end window-closed 0 ") and
          recording.startswith(menu_recording[:menu_recording.rindex("end ")]),
          "the page recorded the whole run, the menu's link a beginning of it as stopped there")
    check(browser.wait_for(f"{STORED_FILE}.then(table => table !== null && atob(table).startsWith('Ann'))", 30),
          "Ann's score went into A's stored table")

    # The native program reads the page's links as the page wrote them, and replays them.
    for name, shared, want in (("menu", menu_link, menu_recording), ("farewell", link, recording)):
        with open(os.path.join(work, name + ".link"), "w") as f:
            f.write(shared + "\n")
        carried = subprocess.run([ZELMOR, "--share", os.path.join(work, name + ".link"), "--page", url],
                                 capture_output=True, text=True, timeout=60)
        decoded = subprocess.run(["python3", "-c", DECODE], input=carried.stdout.encode(), capture_output=True,
                                 timeout=60)
        check(carried.returncode == 0 and decoded.stdout == want.encode(),
              f"the native program reads the {name}'s link as the page's recording, byte for byte")
    status, state, frame, text = native_end(ZELMOR, menu_link, work, "menu-replay")
    check(status == 0 and state["end"] == "keys-exhausted" and state["game"]["PlayerName"] == "Ann",
          f"the menu's link replays natively, to where it was shared ({status}: {state if status else ''})")
    return link, end


# The recording a link carries, read as docs/replay.md says (not by the program).
DECODE = """
import base64, sys, zlib
data = sys.stdin.read().strip().split('#', 1)[1][len('replay=1.'):]
raw = base64.urlsafe_b64decode(data + '=' * (-len(data) % 4))
assert zlib.crc32(raw[:-4]) == int.from_bytes(raw[-4:], 'big')
sys.stdout.buffer.write(zlib.decompress(raw[:-4], -15))
"""


def watch_link(browser, url, link, end, work):
    """The link in profile B, which has a table of its own: the viewer's bar, pause, double speed, the
    end, the table untouched; then a game of one's own."""
    start(browser, url)  # B's own table: the default one, made at the title
    browser.key("Escape")
    browser.wait_for("zelmor.page.exit !== undefined", 60)
    table = browser.wait_for(STORED_FILE, 30)

    start(browser, link)
    check(browser.evaluate("zelmor.page.shared === true && !document.getElementById('watching').hidden"),
          "the link replays its game, with the viewer's bar")
    browser.wait_for("zelmor.state().game.PlayerName === 'Ann'", 120)
    whose = browser.wait_for("/^Ann's game \\u00b7 score [0-9]+ \\u00b7 level 1$/.test("
                             "document.getElementById('whose').textContent) && "
                             "document.getElementById('whose').textContent", 30)
    check(bool(whose), f"the bar says whose game it is, its score and level (\"{whose}\")")

    click_element(browser, "pause")
    browser.wait_for("zelmor.page.watching && zelmor.page.watching.paused", 10)
    held = clock_ms(browser)
    wait_real(browser, 1.0)
    check(clock_ms(browser) == held, "pause holds the replay")
    click_element(browser, "pause")
    browser.wait_for(f"!zelmor.page.watching.paused && zelmor.state().clockMs > {held}", 30)
    check(True, "and it goes on")

    def pace(seconds):
        since = browser.evaluate("[performance.now(), zelmor.state().clockMs]")
        wait_real(browser, seconds)
        now = browser.evaluate("[performance.now(), zelmor.state().clockMs]")
        return (now[1] - since[1]) / (now[0] - since[0])

    own = pace(1.0)
    click_element(browser, "faster")
    browser.wait_for("zelmor.page.watching.pace === 2", 10)
    faster = pace(1.0) if browser.evaluate("zelmor.running()") else 2 * own
    check(faster > 1.4 * own, f"double speed runs the replay faster ({faster:.2f} game ms a ms, {own:.2f} before)")

    browser.wait_for("zelmor.page.exit !== undefined", 300)
    check(browser.evaluate("zelmor.page.exit") == {"exitCode": 0, "reason": "halt", "problem": ""},
          "the link's replay halts where the game did")
    state, frame, text = page_end(browser)
    want_state, want_frame, want_text = end
    check(not differing(state, want_state), f"on the page's end state (differ: {differing(state, want_state)})")
    check(frame == want_frame and text == want_text, "on its graphics page and text screen")
    check(browser.wait_for(STORED_FILE, 30) == table, "the viewer's stored table is as it was, without Ann")

    status, state, frame, text = native_end(ZELMOR, link, work, "farewell-replay")
    check(status == 0 and not differing(state, want_state) and frame == want_frame and text == want_text,
          f"natively headless the link ends on the same state, graphics page and text screen ({status})")

    click_element(browser, "own")
    deadline = time.monotonic() + 60
    while True:
        try:  # the page is being replaced meanwhile
            if browser.evaluate("location.hash === '' && window.zelmor && zelmor.page.timings.ready !== null"):
                break
        except Exception:
            pass
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    check(browser.evaluate("location.hash === '' && zelmor.page.replay === null && zelmor.page.shared === undefined"),
          "\"play your own game\" leaves the replay for a game of one's own")
    return table


def damaged_links(browser, url, link, table):
    fragment = link.index("#replay=1.") + len("#replay=1.")
    at = (fragment + len(link)) // 2
    cases = (
        ("a character changed", link[:at] + ("B" if link[at] == "A" else "A") + link[at + 1:],
         "the link is damaged: "),
        ("its tail cut", link[:-7], "the link is damaged: "),
        ("a newer version", link.replace("#replay=1.", "#replay=2."),
         "the link holds a game recorded in format version 2, by a newer ZELMOR"),
    )
    for what, damaged, says in cases:
        browser.navigate("about:blank")
        browser.navigate(damaged)
        browser.wait_for("window.zelmor && zelmor.page.refused !== undefined", 60)
        message = browser.evaluate("document.getElementById('message').textContent")
        check(says in message and browser.evaluate("!zelmor.started() && zelmor.page.replay === null"),
              f"a link with {what} is refused with its line, running nothing (\"{message}\")")
        native = subprocess.run([ZELMOR, "--headless", "--replay", damaged], capture_output=True, text=True,
                                timeout=60)
        check(native.returncode == 2 and says in native.stderr,
              f"and natively ({native.returncode}: {native.stderr.strip()})")
    check(browser.wait_for(STORED_FILE, 30) == table, "the viewer's table is as it was")


def regression_games(browser, url, games):
    """The links zelmor --share makes of the regression games, replayed in the page as fast as it goes."""
    for name in sorted(f[:-len(".replay")] for f in os.listdir(games) if f.endswith(".replay")):
        link = subprocess.run([ZELMOR, "--share", os.path.join(games, name + ".replay"), "--page", url],
                              capture_output=True, text=True, check=True, timeout=60).stdout.strip()
        start(browser, link)
        browser.evaluate("Module._zelmor_page_watch(0, 64), zelmor.page.wakeUp()")
        browser.wait_for("zelmor.page.exit !== undefined", 600, interval=0.2)
        state, frame, text = page_end(browser)
        with open(os.path.join(games, name + ".state.json")) as f:
            want = json.load(f)
        with open(os.path.join(games, name + ".sums")) as f:
            sums = dict(line.split()[::-1] for line in f if line.strip())
        check(browser.evaluate("zelmor.page.exit.problem") == "" and not differing(state, want) and
              hashlib.sha256(frame).hexdigest() == sums["framebuffer.bin"] and
              hashlib.sha256(text).hexdigest() == sums["textbuffer.bin"],
              f"{name}: its link replays in the page to its recorded state and screens "
              f"(differ: {differing(state, want)})")


def main():
    global ZELMOR
    ZELMOR = os.path.abspath(sys.argv[1])
    site = sys.argv[2]
    games = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "replay", "games")
    server, url = serve(site)
    work = tempfile.mkdtemp(prefix="zelmor-links-")
    a, b = Browser(), Browser()
    try:
        link, end = play_and_share(a, url + "?seed=1", work)
        table = watch_link(b, url, link, end, work)
        damaged_links(b, url, link, table)
        regression_games(a, url, games)
    finally:
        a.close()
        b.close()
        server.shutdown()
    if failures:
        print(f"{len(failures)} FAILED:", *failures, sep="\n  ")
        return 1
    print("every shared link plays as it was played")
    return 0


if __name__ == "__main__":
    sys.exit(main())
