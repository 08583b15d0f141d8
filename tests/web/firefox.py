"""Firefox under browser.Page: Debian's firefox-esr in a normal window of a private
virtual X display, where it gets WebGL 2 on Mesa's llvmpipe (headless, it gets none),
driven over WebDriver BiDi by puppeteer-core in puppeteer/firefox-driver.js, to which
this file talks in JSON lines."""

import base64
import json
import os
import queue
import signal
import subprocess
import threading

FIREFOX = "/usr/bin/firefox-esr"

_here = os.path.dirname(os.path.abspath(__file__))
_source = os.path.dirname(os.path.dirname(_here))
DRIVER = os.path.join(_here, "puppeteer", "firefox-driver.js")
VIRTUAL_DISPLAY = os.path.join(_source, "scripts", "with-virtual-display")

# The window in the virtual display's 1280 x 1024 screen: room for the 800 x 600
# canvas and the output panel under it.
WINDOW = (1280, 1024)

# Longest wait for one answer: a call waits for the page's main thread, which a frame
# holds for over a second on llvmpipe, more when tests share the machine.
ANSWER_TIMEOUT = 300.0  # seconds

# On top of puppeteer's own, which already stop first-run pages, updates and most
# reports. Every connection but to 127.0.0.1, where the page is served, goes to a proxy
# that is not there, so that nothing reaches the network.
PREFERENCES = {
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "toolkit.telemetry.archive.enabled": False,
    "browser.ping-centre.telemetry": False,
    "app.update.auto": False,
    "app.normandy.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "trailhead.firstrun.didSeeAboutWelcome": True,
    "browser.discovery.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "network.trr.mode": 5,
    "network.proxy.type": 1,
    "network.proxy.share_proxy_settings": True,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.socks_remote_dns": True,
    "network.proxy.no_proxies_on": "127.0.0.1",
    "network.proxy.allow_hijacking_localhost": False,
    # WebGL on a software renderer, whatever the driver blocklist says; the unmasked
    # renderer names the real driver, not Firefox's bucket for it ("llvmpipe, or
    # similar"), so that a test can tell llvmpipe from another software renderer.
    "webgl.force-enabled": True,
    "webgl.sanitize-unmasked-renderer": False,
    # The page's clock to the microsecond, as Chromium's, for the frame times.
    "privacy.reduceTimerPrecision": False,
    # One device pixel a CSS pixel, as in the Chromium rows.
    "layout.css.devPixelsPerPx": "1.0",
}


def DOWNLOADS_INTO(folder):
    """The preferences with which Firefox saves every download into folder, unasked."""
    return {"browser.download.dir": folder, "browser.download.folderList": 2,
            "browser.download.useDownloadDir": True, "browser.download.always_ask_before_handling_new_types": False,
            "browser.download.start_downloads_in_tmp_dir": False, "browser.download.alwaysOpenPanel": False}


def web_tools_folder():
    """Where scripts/install-deps web-test installs puppeteer-core: SKITTERDRIFT_WEB_TOOLS,
    or build/web-tools/ in the source tree."""
    return os.environ.get("SKITTERDRIFT_WEB_TOOLS") or os.path.join(_source, "build", "web-tools")


class Error(RuntimeError):
    """Firefox or its driver failed, or did not answer."""


class Firefox:
    """One Firefox with a fresh profile in a virtual display of its own, the scripts run
    in every new document before its own, and the url open."""

    Error = Error

    def __init__(self, url, scripts, patience, downloads=None):
        modules = os.path.join(web_tools_folder(), "node_modules")
        if not os.path.isdir(os.path.join(modules, "puppeteer-core")):
            raise Error("there is no puppeteer-core in %s (scripts/install-deps web-test installs it)" % modules)
        environment = dict(os.environ, NODE_PATH=modules)
        # In a process group of its own, which close() ends if the driver does not end by itself.
        self.process = subprocess.Popen(
            [VIRTUAL_DISPLAY, "node", DRIVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            env=environment, text=True, start_new_session=True)
        self.answers = queue.Queue()  # the driver's lines, None once it closed stdout
        self.reader = threading.Thread(target=self._read_answers, daemon=True)
        self.reader.start()
        self.asked = 0  # requests sent
        try:
            preferences = dict(PREFERENCES, **(DOWNLOADS_INTO(downloads) if downloads else {}))
            self.call("launch", executable=FIREFOX, preferences=preferences,
                      width=WINDOW[0], height=WINDOW[1])
            for source in scripts:
                self.call("preload", source=source)
            self.call("open", url=url, milliseconds=int(patience * 1000))
        except Exception:
            self.close()
            raise

    def _read_answers(self):
        for line in self.process.stdout:
            self.answers.put(line)
        self.answers.put(None)

    def call(self, command, **arguments):
        """The driver's answer to one command; raises Error with the driver's message."""
        self.asked += 1
        try:
            self.process.stdin.write(json.dumps({"id": self.asked, "command": command, "arguments": arguments}) + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, ValueError):
            raise Error("the Firefox driver has ended") from None
        try:
            line = self.answers.get(timeout=ANSWER_TIMEOUT)
        except queue.Empty:
            raise Error("Firefox gave no answer to %s in %d s" % (command, ANSWER_TIMEOUT)) from None
        if line is None:
            raise Error("the Firefox driver ended during %s" % command)
        answer = json.loads(line)
        if answer["id"] != self.asked:
            raise Error("the Firefox driver answered request %s for %d" % (answer["id"], self.asked))
        if "error" in answer:
            raise Error("%s: %s" % (command, answer["error"]))
        return answer["value"]

    def goto(self, url, patience):
        self.call("open", url=url, milliseconds=int(patience * 1000))

    def process_id(self):
        """The virtual display's, below which the driver runs Firefox."""
        return self.process.pid

    def close(self):
        try:
            self.process.stdin.close()  # the driver closes Firefox and ends
            self.process.wait(timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait()
        self.reader.join()
        self.process.stdout.close()

    def evaluate(self, expression):
        return self.call("evaluate", expression=expression)

    def key(self, name):
        if name == "space":
            name = " "
        down = ["Shift", name] if name.isupper() else [name]
        self.call("keys", down=down, up=down[::-1])

    def shortcut(self, keys):
        self.call("keys", down=list(keys), up=list(keys)[::-1])

    def choose_file(self, selector, path):
        self.call("upload", selector=selector, path=path)

    def type_text(self, text):
        self.call("type", text=text)

    def press(self, key, times):
        self.call("press", key=key, times=times)

    def move_mouse(self, x, y):
        self.call("mouse", action="move", x=x, y=y)

    def click(self, x, y):
        self.call("mouse", action="click", x=x, y=y)

    def touch(self, points):
        self.call("touch", points=[list(point) for point in points])

    def capture(self, clip=None):
        """A PNG of the viewport, or of the clip (x, y, width and height in CSS px)."""
        return base64.b64decode(self.call("screenshot", clip=clip))

    def new_console_messages(self):
        return self.call("console")

    def cdp(self, method, params):
        raise Error("Firefox has no DevTools protocol: %s is Chromium's" % method)
