#!/usr/bin/env python3
"""A web page as headless Chromium lays it out in a window of a given size, a phone's or a
desktop's, driven over the DevTools protocol on a pipe (standard library only, nothing fetched,
a profile of its own). A window narrower than 800 pixels is a phone's: its viewport follows the
page's viewport tag, one CSS pixel a pixel. (Chromium's own --window-size lays a page out at
500 pixels at the least, whatever a screenshot then shows.)

    browser_page.py shot PAGE OUT.png WIDTH HEIGHT|fit
        A screenshot of the window; with "fit", as tall as the page's content and 24 pixels.
    browser_page.py measure PAGE WIDTH HEIGHT
        Prints, as JSON, what the laid-out page measures: the viewport's width, the document's
        width and scroll width, the bulletin's font size and line height, each caller row's
        groups (text, colour as rgb(), left, right, top, bottom), the page's time and footer
        lines.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

MEASURE = r"""
(() => {
  const box = e => { const r = e.getBoundingClientRect();
                     return {left: r.left, right: r.right, top: r.top, bottom: r.bottom}; };
  const main = document.querySelector("main");
  const style = getComputedStyle(main);
  const rows = [...document.querySelectorAll("main > div.r:not(.h)")].map(row =>
      [...row.children].map(span => Object.assign(
          {text: span.textContent, colour: getComputedStyle(span).color}, box(span))));
  const time = document.querySelector("footer time");
  return JSON.stringify({
    viewport: window.innerWidth,
    clientWidth: document.documentElement.clientWidth,
    scrollWidth: document.documentElement.scrollWidth,
    fontSize: parseFloat(style.fontSize),
    lineHeight: parseFloat(style.lineHeight),
    rows: rows,
    time: time ? Object.assign({text: time.textContent,
                                datetime: time.getAttribute("datetime")}, box(time)) : null,
    footer: [...document.querySelectorAll("footer p")].map(p => p.textContent),
  });
})()
"""


class Browser:
    """Chromium with its DevTools protocol on file descriptors 3 (to it) and 4 (from it)."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="browser_page.")
        # The child's ends onto 3 and 4 (dup2 makes them inheritable); every other descriptor
        # Python opens is closed at the exec.
        its_in, self.to_browser = os.pipe()
        self.from_browser, its_out = os.pipe()

        def onto_three_and_four():
            high_in, high_out = os.dup(its_in), os.dup(its_out)  # out of the way of 3 and 4
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        program = shutil.which("chromium") or shutil.which("chromium-browser")
        if not program:
            sys.exit("browser_page: chromium is needed")
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
        env = dict(os.environ, HOME=self.profile, XDG_CONFIG_HOME=self.profile,
                   XDG_CACHE_HOME=self.profile)
        self.process = subprocess.Popen(
            [program, "--headless", *sandbox, "--disable-gpu", "--remote-debugging-pipe",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + self.profile],
            close_fds=False, preexec_fn=onto_three_and_four, env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(its_in)
        os.close(its_out)
        self.pending = b""
        self.events = []
        self.last_id = 0

    def call(self, method, params=None, session=None):
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.receive()
            if reply.get("id") == self.last_id:
                if "error" in reply:
                    sys.exit(f"browser_page: {method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def receive(self):
        while b"\0" not in self.pending:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                sys.exit("browser_page: chromium ended")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def open(self, page, width, height):
        """A tab with the page laid out in a window of width x height; its session."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", None, session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1,
                   "mobile": width < 800}, session)
        self.events.clear()
        self.call("Page.navigate", {"url": "file://" + os.path.abspath(page)}, session)
        while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
            self.events.append(self.receive())
        return session

    def evaluate(self, session, expression):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True}, session)
        return result["result"]["value"]

    def close(self):
        try:
            self.call("Browser.close")
        except SystemExit:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "shot":
        page, out, width, height = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
    elif len(sys.argv) == 5 and sys.argv[1] == "measure":
        page, width, height = sys.argv[2], int(sys.argv[3]), sys.argv[4]
    else:
        sys.exit(__doc__)
    browser = Browser()
    try:
        session = browser.open(page, width, 900 if height == "fit" else int(height))
        if sys.argv[1] == "measure":
            print(browser.evaluate(session, MEASURE))
            return
        if height == "fit":
            tall = browser.evaluate(session, "document.documentElement.scrollHeight")
            browser.call("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": int(tall) + 24, "deviceScaleFactor": 1,
                          "mobile": width < 800}, session)
        shot = browser.call("Page.captureScreenshot", {"format": "png"}, session)
        with open(out, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
    finally:
        browser.close()


if __name__ == "__main__":
    main()
