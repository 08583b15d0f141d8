"""Chromium under browser.Page: Debian's headless Chromium through chromedriver, driven
almost wholly with raw DevTools protocol calls, which reach the page in one message
each; a desktop window at a given size and device scale factor, or an emulated phone or
tablet with touch."""

import base64
import collections
import os

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

SHIFT = 8  # the modifier bit of a key event
KEY_MODIFIERS = {"Alt": 1, "Control": 2, "Meta": 4, "Shift": SHIFT}
# Named keys as the DevTools protocol sends them.
KEY_EVENTS = {
    "Enter": {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13, "text": "\r"},
    "Tab": {"key": "Tab", "code": "Tab", "windowsVirtualKeyCode": 9},
    "Backspace": {"key": "Backspace", "code": "Backspace", "windowsVirtualKeyCode": 8},
    "Delete": {"key": "Delete", "code": "Delete", "windowsVirtualKeyCode": 46},
    "Escape": {"key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27},
    "Home": {"key": "Home", "code": "Home", "windowsVirtualKeyCode": 36},
    "End": {"key": "End", "code": "End", "windowsVirtualKeyCode": 35},
    "ArrowUp": {"key": "ArrowUp", "code": "ArrowUp", "windowsVirtualKeyCode": 38},
    "ArrowDown": {"key": "ArrowDown", "code": "ArrowDown", "windowsVirtualKeyCode": 40},
    "ArrowLeft": {"key": "ArrowLeft", "code": "ArrowLeft", "windowsVirtualKeyCode": 37},
    "ArrowRight": {"key": "ArrowRight", "code": "ArrowRight", "windowsVirtualKeyCode": 39},
    " ": {"key": " ", "code": "Space", "windowsVirtualKeyCode": 32, "text": " "},
}

# A device that Chromium emulates: its viewport in CSS px, its device pixels per CSS
# pixel, and whether it has a touch screen. The page gets a mobile viewport (its
# <meta name="viewport"> applies) and, with touch, touch and pointer events of
# pointerType "touch" and a coarse pointer.
Mobile = collections.namedtuple("Mobile", "width height scale touch", defaults=(True,))


class Chromium:
    """One headless Chromium with the flags, a desktop window of window = (width,
    height) at the device scale factor, or the mobile device emulated in it; the
    scripts run in every new document before its own, and the url open; environment, if
    given, is the browser's."""

    Error = WebDriverException

    def __init__(self, url, scripts, flags, window, scale, mobile, environment=None, downloads=None):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        # Chromium's sandbox cannot start as root, and needs no switching off otherwise.
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
        # ForceEagerMeasureMemory: performance.measureUserAgentSpecificMemory() collects
        # and measures at once, rather than at the next collection of its own.
        for flag in ["--headless", "--window-size=%d,%d" % window, "--force-device-scale-factor=%g" % scale,
                     "--hide-scrollbars", "--enable-blink-features=ForceEagerMeasureMemory"] + sandbox + flags:
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        # The browser inherits the driver's environment.
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER, env=environment), options=options)
        try:
            if mobile is not None:
                self.cdp("Emulation.setDeviceMetricsOverride", {
                    "width": mobile.width, "height": mobile.height,
                    "deviceScaleFactor": mobile.scale, "mobile": True})
                self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": mobile.touch, "maxTouchPoints": 5})
            for source in scripts:
                self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": source})
            if downloads:
                self.cdp("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
            self.driver.get(url)
        except Exception:
            self.close()
            raise

    def close(self):
        try:
            self.driver.quit()
        except WebDriverException:
            pass

    def goto(self, url, patience):
        self.driver.get(url)

    def process_id(self):
        """The driver's, whose child the browser is."""
        return self.driver.service.process.pid

    def cdp(self, method, params=None):
        return self.driver.execute_cdp_cmd(method, params or {})

    def evaluate(self, expression):
        answer = self.cdp("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in answer:
            raise RuntimeError("the page failed to evaluate %s: %s" % (expression, answer["exceptionDetails"]))
        return answer["result"].get("value")

    def key(self, name):
        if name == "Escape":
            event = {"key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27}
        elif name == "space":
            event = {"key": " ", "code": "Space", "windowsVirtualKeyCode": 32, "text": " "}
        else:
            event = {"key": name, "code": "Key" + name.upper(), "windowsVirtualKeyCode": ord(name.upper()),
                     "text": name, "modifiers": SHIFT if name.isupper() else 0}
        self.cdp("Input.dispatchKeyEvent", dict(event, type="keyDown"))
        event.pop("text", None)
        self.cdp("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def shortcut(self, keys):
        """The keys held down in turn and released in reverse: modifiers ("Control",
        "Shift", "Alt", "Meta") and one key, a character or a key's name (Enter, Tab,
        Backspace, Delete, Escape, ArrowUp, Home...)."""
        *modifiers, name = keys
        mask = sum(KEY_MODIFIERS[m] for m in modifiers)
        event = dict(KEY_EVENTS.get(name) or {"key": name, "code": "Key" + name.upper(),
                                               "windowsVirtualKeyCode": ord(name.upper()), "text": name},
                     modifiers=mask)
        if mask & ~KEY_MODIFIERS["Shift"]:
            event.pop("text", None)
        self.cdp("Input.dispatchKeyEvent", dict(event, type="keyDown"))
        event.pop("text", None)
        self.cdp("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def choose_file(self, selector, path):
        root = self.cdp("DOM.getDocument", {})["root"]["nodeId"]
        node = self.cdp("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
        self.cdp("DOM.setFileInputFiles", {"nodeId": node, "files": [path]})

    def type_text(self, text):
        """Text entered at the focus as a keyboard's input method enters it."""
        self.cdp("Input.insertText", {"text": text})

    def press(self, key, times):
        for _ in range(times):
            self.shortcut([key])

    def move_mouse(self, x, y):
        self.cdp("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})

    def click(self, x, y):
        self.move_mouse(x, y)
        for kind in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def touch(self, points):
        x, y = points[0]
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        for x, y in points[1:]:
            self.cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": x, "y": y}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def capture(self, clip=None):
        """A PNG of the viewport, or of the clip (x, y, width and height in CSS px), in
        device pixels."""
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(clip, scale=1)
        return base64.b64decode(self.cdp("Page.captureScreenshot", params)["data"])

    def new_console_messages(self):
        return [entry["message"] for entry in self.driver.get_log("browser")]
