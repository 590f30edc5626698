#!/usr/bin/env python3
"""Opens the pages velmora-cli writes in headless Chromium and checks what a reader sees.

For every page: the names read as they were written (no mojibake), every picture loads, and
every link opens something (a picture, a page or a folder listing). Pages are made for ASCII and
Japanese file and folder names, in Shift-JIS and in UTF-8, as an image list and as a folder index
tree with a page in every folder, with relative and with file:/// links.

usage: browser_pages.py VELMORA_CLI WORK_DIR
Chromium is driven over its DevTools pipe (file descriptors 3 and 4), so no port is opened.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path
from urllib.parse import unquote, urlparse

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")
ENV = dict(os.environ)  # pointed into the work folder by main()


def png(width, height, rgb):
    """A small opaque PNG of one colour."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


class Browser:
    def __init__(self, profile):
        # Chromium reads commands on fd 3 and answers on fd 4. Holding 3 and 4 first keeps the
        # pipes' own descriptors off them, so that closing those below leaves 3 and 4 alone.
        held = [os.open(os.devnull, os.O_RDONLY) for _ in range(2)]
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        os.dup2(to_browser_r, 3, inheritable=True)
        os.dup2(from_browser_w, 4, inheritable=True)
        for fd in held:
            if fd not in (3, 4):
                os.close(fd)
        self._process = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--remote-debugging-pipe", f"--user-data-dir={profile}",
             "about:blank"],
            pass_fds=(3, 4), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV)
        for fd in (3, 4, to_browser_r, from_browser_w):
            os.close(fd)
        self._buffer = b""
        self._next_id = 0
        self._events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self._session = self.call("Target.attachToTarget",
                                  {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=True)

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()

    def _read_message(self):
        while b"\0" not in self._buffer:
            data = os.read(self._from_browser, 65536)
            if not data:
                raise RuntimeError("Chromium closed its DevTools pipe")
            self._buffer += data
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=False):
        self._next_id += 1
        request = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            request["sessionId"] = self._session
        os.write(self._to_browser, json.dumps(request).encode() + b"\0")
        while True:
            message = self._read_message()
            if message.get("id") == self._next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]
            self._events.append(message)

    def wait_event(self, method):
        while True:
            for i, event in enumerate(self._events):
                if event.get("method") == method:
                    del self._events[i]
                    return event
            self._events.append(self._read_message())

    def open(self, url):
        """Navigates; returns Chromium's error text, or None once the page has loaded."""
        self._events.clear()
        result = self.call("Page.navigate", {"url": url}, session=True)
        if result.get("errorText"):
            return result["errorText"]
        self.wait_event("Page.loadEventFired")
        return None

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                           session=True)
        return result["result"].get("value")


def make_tree(top):
    """Pictures and folders with ASCII and Japanese names, three levels deep."""
    pictures = {
        "a.png": (255, 0, 0), "写真.png": (0, 128, 0), "sub/b.png": (0, 0, 255),
        "日本語フォルダ/画像.png": (200, 200, 0), "日本語フォルダ/深い/表示.png": (0, 200, 200),
        "日本語フォルダ/深い/c.png": (90, 90, 90),
    }
    for name, colour in pictures.items():
        path = top / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(png(8, 6, colour))
    return [top / name for name in pictures]


def run_cli(cli, *args):
    done = subprocess.run([cli, *map(str, args)], env=ENV, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"velmora-cli {' '.join(map(str, args))}: {done.stderr}")


def check_page(browser, page, expected_texts, failures, seen):
    """Opens one page and every page it links to, once each."""
    url = page.as_uri()
    if url in seen:
        return
    seen.add(url)
    error = browser.open(url)
    if error:
        failures.append(f"{page}: does not open ({error})")
        return
    text = browser.evaluate("document.title + '\\n' + document.body.innerText") or ""
    for expected in expected_texts:
        if expected not in text:
            failures.append(f"{page}: text {expected!r} not shown (shown: {text[:200]!r})")
    images = browser.evaluate(
        "Array.from(document.images).map(i => [i.src, i.complete && i.naturalWidth > 0])")
    links = browser.evaluate("Array.from(document.links).map(a => a.href)")
    if not images and not links:
        failures.append(f"{page}: no pictures and no links")
    for src, loaded in images:
        if not loaded:
            failures.append(f"{page}: picture does not load: {unquote(src)}")
    for href in links:
        target = Path(unquote(urlparse(href).path))
        if target.name == "index.html":
            check_page(browser, target, [], failures, seen)
            continue
        error = browser.open(href)
        if error:
            failures.append(f"{page}: link does not resolve: {unquote(href)} ({error})")


def main():
    cli, work = sys.argv[1], Path(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    for variable in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                     "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
        folder = work / "env" / variable.lower()
        folder.mkdir(parents=True, mode=0o700)
        ENV[variable] = str(folder)
    ENV["QT_QPA_PLATFORM"] = "offscreen"
    browser = Browser(work / "profile")
    failures = []
    checked = 0
    try:
        for codepage in ("932", "65001"):
            for path_type in ("0", "1"):
                case = work / f"cp{codepage}-path{path_type}"
                top = case / "ピクチャ top"
                files = make_tree(top)
                names = [f.name for f in files]

                page = case / "一覧.html"
                run_cli(cli, "--codepage", codepage, "html", page, "--title", "写真の一覧",
                        "--type", "2", "--path", path_type, "--width", "1", *files)
                seen = set()
                check_page(browser, page, ["写真の一覧", *names], failures, seen)

                for link in ("0", "2"):
                    index = top / "index.html" if link == "2" else case / f"索引{link}.html"
                    run_cli(cli, "--codepage", codepage, "index", top, index, "--title",
                            "フォルダの索引", "--link", link, "--path", path_type)
                    check_page(browser, index, ["フォルダの索引", "a.png", "写真.png",
                                                "日本語フォルダ"], failures, seen)
                checked += len(seen)
    finally:
        browser.close()
    for failure in failures:
        print("FAIL:", failure)
    print(f"{checked} pages and their links opened in Chromium, {len(failures)} faults")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
