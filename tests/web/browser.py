"""The web build in a browser, for the browser tests and the frame-time benchmark: the
build folder served from 127.0.0.1, one browser (Debian's headless Chromium, or its
Firefox in a virtual display) with the page open, the program's output read from the
page, its keys, pointer moves and touches sent as a user's, its canvas photographed,
and its frames timed. What differs between the browsers is in chromium.py and
firefox.py."""

import base64
import functools
import http.server
import io
import json
import os
import re
import shutil
import signal
import tempfile
import threading
import time

from PIL import Image, ImageChops

import chromium
import firefox

# How long to wait for something the program does in a frame or two. A frame of four
# million particles takes about half a second on a software renderer, and much longer
# when several tests share the machine.
# What the tests expect of the program, in the data file that the desktop's end-to-end
# harness reads too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "expectations.json"),
          encoding="utf-8") as _file:
    EXPECTED = json.load(_file)
PATIENCE = float(EXPECTED["patienceSeconds"])  # seconds

# The browsers and renderers the page is tested on: the browser, its flags, and a word
# that the unmasked renderer string of a WebGL context holds there, which proves that
# the page draws with that renderer. Headless Chromium needs no display for either of
# its rows; Firefox opens a window in a virtual display of its own, and its settings
# are firefox.py's.
RENDERERS = {
    "swiftshader": ("chromium", ["--enable-unsafe-swiftshader"], "SwiftShader"),
    "llvmpipe": ("chromium", ["--use-angle=gl-egl", "--ignore-gpu-blocklist"], "llvmpipe"),
    "firefox": ("firefox", [], "llvmpipe"),
}

# The page's memory in KiB, by the browser's own measure where it has one.
PAGE_MEMORY = """
(window.crossOriginIsolated && performance.measureUserAgentSpecificMemory)
    ? performance.measureUserAgentSpecificMemory().then(result => Math.round(result.bytes / 1024))
    : null
"""

# Run in the page before any of its own scripts: every clear of a WebGL2 context is
# timed. The program clears once, first thing, in every frame, so the list holds the
# start of each frame in milliseconds of the page's clock.
FRAME_CLOCK = """
window.skitterdriftFrameStarts = [];
window.skitterdriftContexts = [];
(function () {
    const clear = WebGL2RenderingContext.prototype.clear;
    WebGL2RenderingContext.prototype.clear = function (mask) {
        window.skitterdriftFrameStarts.push(performance.now());
        return clear.call(this, mask);
    };
    // Every WebGL 2 context the page makes, to count those it still holds; held
    // weakly, so that the count keeps none of them alive.
    const getContext = HTMLCanvasElement.prototype.getContext;
    const seen = new WeakSet();
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        const context = getContext.call(this, type, attributes);
        if (type === 'webgl2' && context && !seen.has(context)) {
            seen.add(context);
            window.skitterdriftContexts.push(new WeakRef(context));
        }
        return context;
    };
})();
"""
# How many of the page's WebGL 2 contexts are not lost.
LIVE_CONTEXTS = "window.skitterdriftContexts.filter(r => r.deref() && !r.deref().isContextLost()).length"

# Run in the page before its own scripts when the tests read the canvas: its WebGL2
# context keeps its drawing buffer once presented, so that the canvas's own picture
# can be read between two frames, the last one drawn, complete. A screenshot waits for
# the browser to composite the page, which on a software renderer waits out several of
# the program's frames.
READABLE_CANVAS = """
(function () {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        if (type === 'webgl2' && this.id === 'canvas')
            attributes = Object.assign({}, attributes, {preserveDrawingBuffer: true});
        return getContext.call(this, type, attributes);
    };
})();
"""

# What a fresh WebGL2 context in the page reports: the renderer, version and shading
# language version strings that glGetString gives the program there, and the unmasked
# renderer that names the driver underneath.
CONTEXT_QUERY = """(() => {
const gl = document.createElement('canvas').getContext('webgl2');
if (!gl) return null;
const info = gl.getExtension('WEBGL_debug_renderer_info');
const strings = {
    renderer: gl.getParameter(gl.RENDERER),
    version: gl.getParameter(gl.VERSION),
    glsl: gl.getParameter(gl.SHADING_LANGUAGE_VERSION),
    driver: info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : '',
};
const lose = gl.getExtension('WEBGL_lose_context');
if (lose) lose.loseContext();
return strings;
})()"""

# The program's lines in the output panel, one element each, those of standard error
# marked with the class "stderr".
OUTPUT_QUERY = """(() => {
const lines = [[], []];
for (const line of document.getElementById('output').children)
    lines[line.classList.contains('stderr') ? 1 : 0].push(line.textContent);
return lines;
})()"""

# The canvas's content box in the page's coordinates: its pixels without border or padding.
CANVAS_BOX = """(() => {
const canvas = document.getElementById('canvas');
const box = canvas.getBoundingClientRect();
return [box.left + canvas.clientLeft, box.top + canvas.clientTop,
        canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height];
})()"""


# A fontconfig configuration that offers one folder of fonts alone, with the system's
# rules of which font stands for sans-serif, monospace and the rest.
ONLY_FONTS = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>%s</dir>
  <cachedir>%s</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
"""
FONTS = "/usr/share/fonts"


def only_fonts(font_file, scratch):
    """The environment in which a browser sees only the fonts of the folder that holds
    font_file (a name such as "DejaVuSans.ttf") below /usr/share/fonts; its
    configuration is written into the folder scratch."""
    folder = next((where for where, _, names in os.walk(FONTS) if font_file in names), None)
    if folder is None:
        raise RuntimeError("there is no %s in %s (scripts/install-deps web-test installs it)" % (font_file, FONTS))
    configuration = os.path.join(scratch, "fonts.conf")
    with open(configuration, "w", encoding="utf-8") as file:
        file.write(ONLY_FONTS % (folder, os.path.join(scratch, "cache")))
    return dict(os.environ, FONTCONFIG_FILE=configuration)


def process_tree_memory(root, by_kind=False):
    """The proportional set size of the process root and all below it, in KiB; with
    by_kind, a dict of it by kind of process: Chromium's --type (gpu-process, renderer,
    ...), Firefox's content process kind (tab, rdd, ...), "browser" for the rest."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as file:
                    parent = int(file.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
    kinds, pending = {}, [root]
    while pending:
        pid = pending.pop()
        pending.extend(children.get(pid, []))
        try:
            with open("/proc/%d/smaps_rollup" % pid) as file:
                size = next(int(line.split()[1]) for line in file if line.startswith("Pss:"))
            with open("/proc/%d/cmdline" % pid) as file:
                arguments = file.read().replace("\0", " ").split()
        except (OSError, StopIteration):
            continue
        kind = next((a[len("--type="):] for a in arguments if a.startswith("--type=")), None)
        kind = kind or (arguments[-1] if "-contentproc" in arguments else "browser")
        kinds[kind] = kinds.get(kind, 0) + size
    return kinds if by_kind else sum(kinds.values())


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files without logging each request on stderr."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".data": "application/octet-stream"})

    def log_message(self, *arguments):
        pass


class IsolatingHandler(QuietHandler):
    """Serves files as QuietHandler does, with the headers that make the page
    cross-origin isolated, which Chromium's performance.measureUserAgentSpecificMemory()
    needs. The page loads only its own files, so they change nothing else."""

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


class Server:
    """A folder served on 127.0.0.1 at a port the system picks, until closed; isolated,
    with the headers of IsolatingHandler."""

    def __init__(self, folder, isolated=False):
        handler = IsolatingHandler if isolated else QuietHandler
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=folder))
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path="index.html"):
        return "http://127.0.0.1:%d/%s" % (self.httpd.server_address[1], path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def web_build_folder():
    """The folder scripts/build-web leaves the page in: SKITTERDRIFT_WEB_BUILD, or
    build-web/ in the source tree."""
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return os.environ.get("SKITTERDRIFT_WEB_BUILD") or os.path.join(source, "build-web")


def missing_from_build(folder):
    """What the page needs that the folder lacks, as a sentence; "" when it is complete."""
    if not os.path.isfile(os.path.join(folder, "index.html")):
        return "there is no web build in %s (scripts/build-web makes it)" % folder
    for extension in (".js", ".wasm", ".data"):
        if not any(name.endswith(extension) for name in os.listdir(folder)):
            return "the web build in %s has no %s file" % (folder, extension)
    return ""


def copy_without_data(folder):
    """A temporary copy of the build folder without its .data files: the page as a
    server would serve it when the shader file's package is missing. The caller
    removes it."""
    copy = tempfile.mkdtemp(prefix="skitterdrift-web-")
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not name.endswith(".data"):
            shutil.copy(path, copy)
    return copy


# ---- pictures of the canvas -------------------------------------------------------
# The same judgements as the desktop end-to-end tests make of the window's pixels.

def _channel_masks(picture, threshold):
    """One 1-bit mask per channel: set where the channel is at least threshold."""
    return [channel.point(lambda v: 255 if v >= threshold else 0).convert("1")
            for channel in picture.split()]


def covered_fraction(picture):
    """Share of pixels that are not pure black, 0 to 1."""
    red, green, blue = _channel_masks(picture, 1)
    covered = ImageChops.logical_or(ImageChops.logical_or(red, green), blue)
    return covered.histogram()[255] / (picture.width * picture.height)


def shows_particles(picture):
    """The particles fill the whole viewport with colour at start-up and at rest: at
    least 99 % of the pixels are coloured."""
    return covered_fraction(picture) >= EXPECTED["particlesCoverAtLeastPercent"] / 100


def shows_marker_at(picture, x, y):
    """The cursor marker is a square of pure white points, 7 pixels a side, centred on
    the cursor; nothing else the shipped shader draws is pure white. True when the
    5 x 5 pixels around (x, y) are all pure white."""
    reach = EXPECTED["markerCheckedSide"] // 2
    if x < reach or y < reach or x + reach >= picture.width or y + reach >= picture.height:
        return False
    return all(picture.getpixel((x + dx, y + dy)) == (255, 255, 255)
               for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1))


def find_hot_pixels(picture):
    """Particles heated by speed are drawn orange to white; resting ones never have a
    red channel above 128. Hot pixels have red of at least 180 and are not pure white
    (the marker). Returns their count and their centroid (x from the left, y from the
    top)."""
    red, green, blue = _channel_masks(picture, 255)
    white = ImageChops.logical_and(ImageChops.logical_and(red, green), blue)
    hot = ImageChops.subtract(_channel_masks(picture, EXPECTED["hotRedAtLeast"])[0].convert("L"),
                              white.convert("L"))
    count = hot.histogram()[255]
    if count == 0:
        return 0, 0.0, 0.0
    # Sums of the coordinates from the set pixels of each row and of each column.
    rows = hot.tobytes()
    columns = hot.transpose(Image.Transpose.TRANSPOSE).tobytes()
    width, height = hot.size
    sum_y = sum(y * rows.count(255, y * width, (y + 1) * width) for y in range(height))
    sum_x = sum(x * columns.count(255, x * height, (x + 1) * height) for x in range(width))
    return count, sum_x / count, sum_y / count


def same_picture(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def differing_pixels(a, b):
    if a.size != b.size:
        return -1
    red, green, blue = _channel_masks(ImageChops.difference(a, b), 1)
    return ImageChops.logical_or(ImageChops.logical_or(red, green), blue).histogram()[255]


# ---- the page ---------------------------------------------------------------------

Mobile = chromium.Mobile  # a device for Page(mobile=...) to emulate

open_pages = set()  # every Page not closed yet


def close_pages_on_termination():
    """Closes the open pages' browsers when the process is told to terminate, as ctest
    does at a test's timeout: the browsers and their drivers would live on without it."""
    def terminate(number, frame):
        for page in list(open_pages):
            page.close()
        os._exit(128 + number)

    signal.signal(signal.SIGTERM, terminate)
    signal.signal(signal.SIGHUP, terminate)


class Page:
    """One browser with the page open, on the named renderer (a row of RENDERERS).
    Pictures saved for failure messages go to pictures_folder. Chromium's rows open a
    desktop window of window = (width, height) CSS px at the device scale factor scale,
    or emulate the device mobile (a Mobile), and with fonts (a font file's name) see
    only the fonts of that file's folder; Firefox's opens its window as it is."""

    def __init__(self, url, renderer="swiftshader", pictures_folder=None, label="page", readable_canvas=True,
                 window=(1400, 1100), scale=1, mobile=None, fonts=None):
        kind, flags, self.driver_word = RENDERERS[renderer]
        scripts = [FRAME_CLOCK] + ([READABLE_CANVAS] if readable_canvas else [])
        self.scratch = tempfile.mkdtemp(prefix="skitterdrift-browser-")
        self.downloads = os.path.join(self.scratch, "downloads")  # where the browser saves downloads
        os.mkdir(self.downloads)
        try:
            if kind == "chromium":
                environment = only_fonts(fonts, self.scratch) if fonts else None
                self.backend = chromium.Chromium(url, scripts, flags, window, scale, mobile, environment,
                                                 self.downloads)
            elif (window, scale, mobile, fonts) != ((1400, 1100), 1, None, None):
                raise ValueError("only Chromium's rows open a window of another size or scale, emulate a device "
                                 "or take a font set")
            else:
                self.backend = firefox.Firefox(url, scripts, PATIENCE, self.downloads)
        except Exception:
            shutil.rmtree(self.scratch, ignore_errors=True)
            raise
        open_pages.add(self)
        self.notes = []
        self.pictures_folder = pictures_folder
        self.label = label
        self.saved = 0
        self.console = []  # the messages of the browser's log read so far
        self.canvas_box = None  # CANVAS_BOX, read once: the page's layout stays as it is

    @property
    def driver(self):
        """Chromium's Selenium driver, for a script that needs more of it than Page has."""
        return self.backend.driver

    def close(self):
        open_pages.discard(self)
        self.backend.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def cdp(self, method, params=None):
        """Chromium's answer to a DevTools protocol command, such as
        Accessibility.getFullAXTree; Firefox has none."""
        return self.backend.cdp(method, params)

    # -- what the page shows

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page. Straight to the browser in
        one message: the page's main thread is free only between two frames, and a
        WebDriver script takes several."""
        return self.backend.evaluate(expression)

    def state(self):
        """Where the page is, from its status line: loading, running, ended, or a
        reason why the program cannot run."""
        return self.evaluate("document.getElementById('status').dataset.state")

    def status_text(self):
        return self.evaluate("document.getElementById('status').textContent")

    def output(self):
        """What the program has printed so far, as the page shows it: its standard
        output and its standard error, each as a list of lines."""
        return self.evaluate(OUTPUT_QUERY)

    def stdout(self):
        return self.output()[0]

    def context_strings(self):
        """What a fresh WebGL2 context of the page reports (CONTEXT_QUERY); None
        without WebGL2."""
        return self.evaluate(CONTEXT_QUERY)

    def console_messages(self):
        """Every message of the browser's log so far, such as the page's console lines,
        each read once from the driver."""
        self.console.extend(self.backend.new_console_messages())
        return self.console

    def goto(self, url):
        """Opens url in the same tab and profile, and waits for it to load."""
        self.canvas_box = None
        self.backend.goto(url, PATIENCE)

    def downloaded(self, name):
        """The bytes of the file the browser saved under name, once it has; None if it
        never does."""
        path = os.path.join(self.downloads, name)
        if self.await_condition(lambda: os.path.isfile(path) and len(os.listdir(self.downloads)) == 1,
                                "the download of " + name) is None:
            self.note("downloads: %s" % os.listdir(self.downloads))
            return None
        with open(path, "rb") as file:
            return file.read()

    def live_contexts(self):
        """How many WebGL 2 contexts the page holds that are not lost."""
        return self.evaluate(LIVE_CONTEXTS)

    def page_memory(self):
        """The page's own memory as Chromium attributes it, in KiB: the JavaScript heaps,
        documents and canvases of the page and of its iframes, ended ones still held
        among them (performance.measureUserAgentSpecificMemory(), after a full
        collection). None where the browser has no such measure, or the page is not
        cross-origin isolated (Server's isolated)."""
        return self.evaluate(PAGE_MEMORY)

    def memory(self, by_kind=False):
        """The browser's memory, in KiB: the proportional set size of its processes; with
        by_kind, by the kind of process (see process_tree_memory)."""
        return process_tree_memory(self.backend.process_id(), by_kind)

    def frame_starts(self):
        """The start of every frame so far, in milliseconds of the page's clock."""
        return self.evaluate("window.skitterdriftFrameStarts")

    def await_condition(self, condition, what, seconds=PATIENCE):
        """Polls condition() until it returns something true, and returns that; on
        timeout notes what was awaited and returns None."""
        deadline = time.monotonic() + seconds
        while True:
            result = condition()
            if result:
                return result
            if time.monotonic() > deadline:
                self.note("gave up waiting for " + what)
                return None
            time.sleep(0.05)

    # -- pictures

    def screenshot(self):
        """The viewport as the device shows it: an RGB picture in device pixels."""
        return Image.open(io.BytesIO(self.backend.capture())).convert("RGB")

    def canvas_screenshot(self):
        """The canvas's pixels now as the browser shows them, as an RGB picture."""
        left, top, width, height, pixels_wide, pixels_high = self._canvas_box()
        picture = Image.open(io.BytesIO(self.backend.capture({"x": left, "y": top, "width": width, "height": height}))).convert("RGB")
        if picture.size != (pixels_wide, pixels_high):
            self.note("the canvas of %d x %d pixels is shown %d x %d" % (pixels_wide, pixels_high, *picture.size))
        return picture

    def picture(self):
        """The canvas's last frame as the page holds it, read between two frames; needs
        the readable canvas. The same pixels as a screenshot: the particles are opaque,
        and the cleared background, transparent black, shows the canvas's black."""
        data = self.evaluate("document.getElementById('canvas').toDataURL('image/png')")
        picture = Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1])))
        return picture.convert("RGBA").convert("RGB") if picture.mode != "RGB" else picture

    def await_picture(self, condition, what, seconds=PATIENCE):
        """Polls the canvas until a picture meets the condition and returns it; on
        timeout saves the last one, notes what was awaited and returns None."""
        last = []

        def meets():
            last[:] = [self.picture()]
            return condition(last[0])

        if self.await_condition(meets, what, seconds):
            return last[0]
        self.save_picture(last[0], "last seen")
        return None

    def point_at(self, x, y):
        """Moves the pointer to (x, y) of the canvas and waits for a frame that draws
        the cursor marker there, which proves that a frame has been drawn since."""
        self.move_pointer(x, y)
        return self.await_picture(lambda p: shows_marker_at(p, x, y),
                                  "the cursor marker at %d, %d" % (x, y))

    def save_picture(self, picture, label):
        """Saves the picture as a PNG file for a failure message; returns its path."""
        if self.pictures_folder is None:
            return "(not saved)"
        os.makedirs(self.pictures_folder, exist_ok=True)
        self.saved += 1
        path = os.path.join(self.pictures_folder, "%s-%d-%s.png" % (
            self.label, self.saved, re.sub(r"[^A-Za-z0-9]+", "-", label)))
        picture.save(path)
        return path

    # -- input

    def focus_canvas(self):
        """Clicks the canvas at its top left corner, which gives it the keyboard focus."""
        self.backend.click(*self._viewport_point(0, 0))

    def key(self, name):
        """A key press and release as the browser gets them from the user: a letter,
        "space" or "Escape". A capital letter comes with Shift held."""
        self.backend.key(name)

    def choose_file(self, selector, path):
        """Chooses the file at path in the page's file input that the selector picks, as
        the browser's file chooser would."""
        self.backend.choose_file(selector, path)

    def shortcut(self, *keys):
        """Keys held down in turn and released in reverse, such as ("Control", "a") or
        ("Enter",): modifiers first, then one key, a character or a key's name."""
        self.backend.shortcut(keys)

    def type_text(self, text):
        """Text of one line typed where the focus is: Chromium's input method enters
        it at once, Firefox's keys one character after another."""
        if "\n" in text:
            raise ValueError("a new line is the Enter key's")
        self.backend.type_text(text)

    def press(self, key, times=1):
        """The named key (ArrowDown, Enter...) pressed and released, times over."""
        self.backend.press(key, times)

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) of the canvas."""
        self.backend.move_mouse(*self._viewport_point(x, y))

    # In CSS px of the viewport, for what lies outside the canvas as well.

    def click_at(self, x, y):
        """A click of the mouse's left button at (x, y) of the viewport."""
        self.backend.click(x, y)

    def tap(self, x, y):
        """A finger's touch and release at (x, y) of the viewport."""
        self.backend.touch([(x, y)])

    def touch_drag(self, points):
        """A finger put down at the first of the points (x, y of the viewport), moved
        through the others in turn and lifted at the last."""
        self.backend.touch(points)

    def _canvas_box(self):
        # Each script waits for the page's main thread, which a frame holds for most of
        # its half second, so the box is asked for once.
        if self.canvas_box is None:
            self.canvas_box = self.evaluate(CANVAS_BOX)
        return self.canvas_box

    def _viewport_point(self, x, y):
        left, top = self._canvas_box()[:2]
        return left + x, top + y

    # -- failure messages

    def note(self, text):
        self.notes.append(text)

    def describe(self):
        """Everything a failure message needs: notes, and what the page showed."""
        lines = ["notes:"] + ["  " + n for n in self.notes]
        try:
            out, err = self.output()
            lines += ["status (%s): %s" % (self.state(), self.status_text())]
            lines += ["stdout:"] + ["  " + line for line in out] + ["stderr:"] + ["  " + line for line in err]
        except (self.backend.Error, RuntimeError) as error:
            lines += ["the page could not be read: %s" % error]
        return "\n".join(lines)
