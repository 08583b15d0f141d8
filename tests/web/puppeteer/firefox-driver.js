// One Firefox for tests/web/firefox.py, driven over WebDriver BiDi with puppeteer-core:
// each line on stdin is a request {"id", "command", "arguments"}, answered by one line
// on stdout, {"id", "value"} or {"id", "error"}. The browser closes when stdin does.
"use strict";

const {execFileSync} = require("node:child_process");
const readline = require("node:readline");
const puppeteer = require("puppeteer-core");

let browser = null;  // the Firefox launched by the first request
let page = null;     // its one tab
let messages = [];   // the page's console lines not yet handed over, as Chromium's log words them

const commands = {
  async launch({executable, preferences, width, height}) {
    browser = await puppeteer.launch({
      browser: "firefox",
      protocol: "webDriverBiDi",
      executablePath: executable,
      // Headless Firefox gets no WebGL 2 context on a software renderer; a window does.
      headless: false,
      defaultViewport: null,
      args: ["--width=" + width, "--height=" + height],
      extraPrefsFirefox: preferences,
      // Calls wait for the page's main thread, which a frame holds for a second or more.
      protocolTimeout: 300000,
    });
    [page] = await browser.pages();
    // Without a window manager nothing gives the window the system's focus, without
    // which the page's document never has it and :focus matches nothing. A click of
    // the X pointer on the blank tab does, as a user's first click would.
    execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--classname", "Navigator",
                             "mousemove", "--window", "%1", String(width / 2), String(height - 40),
                             "click", "1"], {timeout: 60000});
    page.on("console", message => {
      const where = message.location();
      messages.push(`${where.url || ""} ${where.lineNumber ?? 0}:${where.columnNumber ?? 0} "${message.text()}"`);
    });
    return browser.version();
  },
  async preload({source}) {
    await page.evaluateOnNewDocument(source);
  },
  async open({url, milliseconds}) {
    await page.goto(url, {waitUntil: "load", timeout: milliseconds});
  },
  async evaluate({expression}) {
    return page.evaluate(expression);
  },
  async keys({down, up}) {
    for (const key of down) await page.keyboard.down(key);
    for (const key of up) await page.keyboard.up(key);
  },
  async upload({selector, path}) {
    const input = await page.$(selector);
    await input.uploadFile(path);
  },
  async type({text}) {
    await page.keyboard.type(text);
  },
  async press({key, times}) {
    for (let i = 0; i < times; ++i) await page.keyboard.press(key);
  },
  async mouse({action, x, y}) {
    if (action === "move") await page.mouse.move(x, y);
    else await page.mouse.click(x, y);
  },
  async touch({points}) {
    await page.touchscreen.touchStart(points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) await page.touchscreen.touchMove(x, y);
    await page.touchscreen.touchEnd();
  },
  async screenshot({clip}) {
    return page.screenshot({encoding: "base64", ...(clip ? {clip} : {})});
  },
  async console() {
    const taken = messages;
    messages = [];
    return taken;
  },
};

async function Close() {
  if (browser) await browser.close().catch(() => {});
  process.exit(0);
}

async function Serve() {
  const lines = readline.createInterface({input: process.stdin});
  for await (const line of lines) {
    const {id, command, arguments: values} = JSON.parse(line);
    let answer;
    try {
      const value = await commands[command](values || {});
      answer = {id, value: value === undefined ? null : value};
    } catch (error) {
      answer = {id, error: String(error && error.message || error)};
    }
    process.stdout.write(JSON.stringify(answer) + "\n");
  }
  await Close();
}

Serve();
