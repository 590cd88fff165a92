"""Headless chromium driven over the DevTools protocol on a pipe, for the web page's tests.

No driver library is needed: chromium reads commands on its file descriptor 3 and writes answers and
events on 4, each a JSON text ended by a zero byte. Keys and clicks are sent as real input events, the
way a player's keyboard and mouse reach the page.
"""
import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

# Key values as the page sees them, with the key codes chromium wants for each.
NAMED_KEYS = {
    "Enter": ("Enter", 13), "Escape": ("Escape", 27), "Backspace": ("Backspace", 8), "Tab": ("Tab", 9),
    "Up": ("ArrowUp", 38), "Down": ("ArrowDown", 40), "Left": ("ArrowLeft", 37), "Right": ("ArrowRight", 39),
    "Home": ("Home", 36), "End": ("End", 35), "PgUp": ("PageUp", 33), "PgDn": ("PageDown", 34),
    "Ins": ("Insert", 45), "Del": ("Delete", 46), "F1": ("F1", 112), "F10": ("F10", 121), "Pause": ("Pause", 19),
}


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, chromium="/usr/bin/chromium", width=960, height=720, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="zelmor-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_pipes():
            # chromium's ends of the pipes become its descriptors 3 and 4, the only ones it inherits
            read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        args = [chromium, "--headless=new", "--remote-debugging-pipe", f"--user-data-dir={self.profile}",
                f"--window-size={width},{height}", "--no-first-run", "--no-default-browser-check",
                "--disable-extensions", "--disable-background-networking", "--disable-sync",
                "--disable-component-update", "--mute-audio", *extra_args]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # chromium's sandbox refuses to run as root
        args.append("about:blank")
        self.process = subprocess.Popen(args, preexec_fn=child_pipes, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        target = self._first_page()
        self.session = self.command("Target.attachToTarget", {"targetId": target, "flatten": True},
                                    session=None)["sessionId"]
        self.command("Page.enable")
        self.command("Runtime.enable")
        self.console = []

    # ---- the protocol ----

    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self._to_browser, data)
            data = data[written:]

    def _receive(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise BrowserError("chromium did not answer in time")
            ready, _, _ = select.select([self._from_browser], [], [], max(0.0, deadline - time.monotonic()))
            if ready:
                chunk = os.read(self._from_browser, 1 << 20)
                if not chunk:
                    raise BrowserError("chromium went away")
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def command(self, method, params=None, session="page", timeout=30):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session == "page":
            message["sessionId"] = self.session
        elif session is not None:
            message["sessionId"] = session
        self._send(message)
        while True:
            answer = self._receive(timeout)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise BrowserError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self._event(answer)

    def _event(self, event):
        if event.get("method") == "Runtime.consoleAPICalled":
            parts = [str(arg.get("value", arg.get("description", ""))) for arg in event["params"]["args"]]
            self.console.append(" ".join(parts))
        elif event.get("method") == "Runtime.exceptionThrown":
            self.console.append("exception: " + json.dumps(event["params"]["exceptionDetails"])[:500])
        self.events.append(event.get("method"))

    def _first_page(self):
        for _ in range(100):
            targets = self.command("Target.getTargets", session=None)["targetInfos"]
            pages = [t for t in targets if t["type"] == "page"]
            if pages:
                return pages[0]["targetId"]
            time.sleep(0.05)
        raise BrowserError("chromium opened no page")

    # ---- what the tests do ----

    def navigate(self, url):
        self.command("Page.navigate", {"url": url})

    def evaluate(self, expression, timeout=30):
        result = self.command("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                   "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {json.dumps(result['exceptionDetails'])[:800]}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, interval=0.02):
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError(f"waited {timeout} s in vain for {expression}")
            time.sleep(interval)

    def key(self, name, modifiers=0):
        """One key press: a named key (Enter, Up, F1 ...) or one character; `modifiers` as the protocol
        counts them (Alt 1, Ctrl 2, Meta 4, Shift 8)."""
        if name in NAMED_KEYS:
            key, code = NAMED_KEYS[name]
            down = {"type": "rawKeyDown", "key": key, "code": key, "windowsVirtualKeyCode": code}
        else:
            code = ord(name.upper()) if name.isalnum() else ord(name)
            down = {"type": "keyDown", "key": name, "text": name, "windowsVirtualKeyCode": code}
        down["modifiers"] = modifiers
        self.command("Input.dispatchKeyEvent", down)
        self.command("Input.dispatchKeyEvent", {"type": "keyUp", "key": down["key"], "modifiers": modifiers,
                                                "windowsVirtualKeyCode": down["windowsVirtualKeyCode"]})

    def hold(self, name, seconds, host_repeat=0.033):
        """A key held down for `seconds`, then let go; meanwhile the browser's own repeated key events
        come every `host_repeat` seconds, as a desktop set to a fast repeat sends them."""
        if name in NAMED_KEYS:
            key, code = NAMED_KEYS[name]
            down = {"type": "rawKeyDown", "key": key, "code": key, "windowsVirtualKeyCode": code}
        else:
            code = ord(name.upper()) if name.isalnum() else ord(name)
            down = {"type": "keyDown", "key": name, "text": name, "windowsVirtualKeyCode": code}
        self.command("Input.dispatchKeyEvent", down)
        end = time.monotonic() + seconds
        while time.monotonic() + host_repeat < end:
            time.sleep(host_repeat)
            self.command("Input.dispatchKeyEvent", dict(down, autoRepeat=True))
        time.sleep(max(0.0, end - time.monotonic()))
        self.command("Input.dispatchKeyEvent", {"type": "keyUp", "key": down["key"], "code": down.get("code", ""),
                                                "windowsVirtualKeyCode": down["windowsVirtualKeyCode"]})

    def type(self, text):
        for ch in text:
            self.key(ch)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.command("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                      "clickCount": 1})

    # ---- a touch screen ----

    def phone(self, width, height, scale=2.625):
        """Makes the page a touch phone's of `width` x `height` CSS pixels (upright when taller than wide)."""
        self.command("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.command("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary" if height > width else "landscapePrimary",
                                  "angle": 0 if height > width else 90}})

    def touch(self, points):
        """One finger down at the first point, moved through the others, and lifted."""
        (x, y), rest = points[0], points[1:]
        self.command("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        for x, y in rest:
            self.command("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": x, "y": y}]})
        self.command("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap(self, x, y):
        self.touch([(x, y)])

    def swipe(self, x, y, dx, dy, steps=4):
        self.touch([(x + dx * i / steps, y + dy * i / steps) for i in range(steps + 1)])

    def insert_text(self, text):
        """Text as a phone's keyboard commits it into the focused field."""
        self.command("Input.insertText", {"text": text})

    def screenshot(self, path):
        data = self.command("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def set_hidden(self, hidden):
        """Hides the tab (as switching to another tab does) or shows it again."""
        self.command("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.command("Page.setWebLifecycleState", {"state": "frozen" if hidden else "active"})

    def renderer_pids(self):
        """The processes of the page (chromium's renderers)."""
        pids = []
        for pid in descendants(self.process.pid):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if b"--type=renderer" in f.read():
                        pids.append(pid)
            except OSError:
                pass
        return pids

    def all_pids(self):
        return [self.process.pid, *descendants(self.process.pid)]

    def close(self):
        try:
            self.command("Browser.close", session=None, timeout=5)
        except (BrowserError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def cpu_seconds(pids):
    """User and system CPU time of the processes, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / ticks
