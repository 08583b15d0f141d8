// The page: the canvas sized to the screen and its density, the buttons, keys and
// pointers that reach the program, the status line and the program's output, and the
// shader file: the one that runs, the editor's, the person's draft and the links.
// The program runs through runner.js, the file is checked and rewritten for WebGL 2 by
// checker.js, drafts are kept by drafts.js; the editor (editor.js) and the links
// (link.js) are bundled with their libraries at build time.
import * as Runner from "./runner.js";
import * as Checker from "./checker.js";
import * as Drafts from "./drafts.js";

const status = document.getElementById("status");
const fileNote = document.getElementById("file-note");
const output = document.getElementById("output");
const heading = document.querySelector("h1");
const controls = document.getElementById("controls");
const buttons = Array.from(document.querySelectorAll("#controls button"));
const editButton = document.getElementById("edit");
const panel = document.getElementById("editor-panel");
const editorHolder = document.getElementById("editor");
const problemList = document.getElementById("problems");
const applyButton = document.getElementById("apply");
const anywayButton = document.getElementById("run-anyway");
const originalButton = document.getElementById("original");
const linkButton = document.getElementById("copy-link");
const linkField = document.getElementById("link");
const downloadButton = document.getElementById("download");
const openInput = document.getElementById("open");
const editorNote = document.getElementById("editor-note");

let canvas = document.getElementById("canvas");  // the canvas of the run going now

// The most pixels the canvas's backing store gets: the 800 x 600 canvas at density 2.
// A frame's fixed cost grows with them, and beyond this no phone or desktop screen
// shows a difference worth the time.
const kMaxBackingPixels = 1600 * 1200;
// The shortest the canvas gets, in CSS px, however little height the screen leaves.
const kMinCanvasHeight = 120;
// With the editor below the canvas, the share of the screen's height the canvas may
// take, so that the editor's lines are in view beside it.
const kCanvasShareBesideEditor = 0.45;
// The fewest CSS px the editor is high.
const kMinEditorHeight = 160;
// How long a draft's run must go on before a reload runs the draft by itself, in ms.
const kTrialTime = 5000;
// The largest file the page opens.
const kMaxFileBytes = 1024 * 1024;
// The keys the buttons stand for, by code: the key and the legacy key code GLFW reads.
const kKeys = {
  Space: [" ", 32],
  KeyS: ["s", 83],
  KeyR: ["r", 82],
  KeyX: ["x", 88],
};
const kFileName = "Skitterdrift.glsl";
const kDataFile = "skitterdrift.data";

let state = "loading";     // the status line's data-state
let original = null;       // the shipped shader file's bytes, once the first run has read them
let checker = null;        // the checker's module, or null while it is not there
let checkerError = null;   // why the checker is not there
let running = null;        // what the run going now runs: {bytes, kind: "original", "draft", "link" or "none"}
let editor = null;         // the editor, once opened
let linked = null;         // the bytes of the file a link brought, while its line is shown
let storageNoted = false;  // the page has said that the draft will not be kept
let dataMissing = null;    // why the data package with the shipped file could not be fetched, or null

function SetStatus(newState, text) {
  state = newState;
  status.dataset.state = newState;
  status.textContent = text;
}

// A line about the shader file that is shown whether the editor is open or not, with
// buttons [text, action] after it; none hides it.
function NoteFile(text, actions) {
  fileNote.textContent = text;
  for (const [label, action] of actions || []) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.addEventListener("click", action);
    fileNote.append(" ", button);
  }
  fileNote.hidden = text === "";
}

function NoteEditor(text) {
  editorNote.textContent = text;
  editorNote.hidden = text === "";
}

// One line of the program's output, as text: a block name in a message creates no element.
function Show(text, stream) {
  const line = document.createElement("div");
  line.textContent = text;
  if (stream === "stderr") {
    line.className = "stderr";
    console.error(text);
  } else {
    console.log(text);
  }
  const atBottom = output.scrollHeight - output.scrollTop - output.clientHeight < 4;
  output.appendChild(line);
  if (atBottom)
    output.scrollTop = output.scrollHeight;
}

function Encode(text) {
  return new TextEncoder().encode(text);
}

// The text of the bytes, or null when they are not UTF-8. A byte order mark stays.
function Decode(bytes) {
  try {
    return new TextDecoder("utf-8", {fatal: true, ignoreBOM: true}).decode(bytes);
  } catch (error) {
    return null;
  }
}

function SameBytes(a, b) {
  if (a === null || b === null || a.length !== b.length)
    return false;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i])
      return false;
  }
  return true;
}

// Keys act while the canvas or one of the buttons has the keyboard focus.
function KeysAct() {
  return document.activeElement === canvas || buttons.includes(document.activeElement);
}

function ShowFocus() {
  if (state !== "running")
    return;
  SetStatus("running", KeysAct()
    ? "Running. Keys act, and so do the buttons."
    : "Running. Use the buttons, or click the picture to give it the keyboard focus; keys act once it has it.");
}

// What stops the program from running here, or null when nothing does.
function MissingFeature() {
  if (typeof WebAssembly !== "object")
    return ["no-wasm", "This browser has no WebAssembly, which Skitterdrift needs."];
  if (typeof WebGL2RenderingContext === "undefined")
    return ["no-webgl2", "This browser has no WebGL 2, which Skitterdrift needs."];
  if (document.createElement("canvas").getContext("webgl2") === null)
    return ["no-webgl2", "This browser knows WebGL 2 but gives this page no WebGL 2 context " +
                         "(it may be turned off, or the graphics driver blocked); Skitterdrift needs one."];
  return null;
}

// ---- the canvas's size and pixels

// The height that the screen leaves the canvas once the title above it and the
// buttons below have the heights the fonts give them, as the browser lays them out,
// in whole device pixels; with the editor open below it, a share of the screen. The
// canvas's height changes neither.
function FitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const box = canvas.getBoundingClientRect();
  const below = controls.getBoundingClientRect().bottom + parseFloat(getComputedStyle(controls).marginBottom) -
                box.bottom;
  const screenHeight = document.documentElement.clientHeight;
  let room = screenHeight - (box.top + window.scrollY) - below;
  if (!panel.hidden && panel.getBoundingClientRect().top >= controls.getBoundingClientRect().bottom - 1)
    room = Math.min(room, screenHeight * kCanvasShareBesideEditor);
  const height = Math.max(kMinCanvasHeight, Math.floor(room * ratio) / ratio);
  SetRootProperty("--canvas-room", height + "px");
  FitEditor();
}

// The editor reaches down to the screen's bottom, so that the page need not scroll
// while the person types; the on-screen keyboard, where it shrinks the page, shrinks it.
function FitEditor() {
  if (panel.hidden)
    return;
  const top = editorHolder.getBoundingClientRect().top + window.scrollY;
  const rest = panel.getBoundingClientRect().bottom - editorHolder.getBoundingClientRect().bottom;
  const height = Math.max(kMinEditorHeight, document.documentElement.clientHeight - top - rest - 8);
  if (SetRootProperty("--editor-height", Math.floor(height) + "px") && editor !== null && editor.view.hasFocus)
    editor.view.dispatch({scrollIntoView: true});
}

function SetRootProperty(name, value) {
  if (document.documentElement.style.getPropertyValue(name) === value)
    return false;
  document.documentElement.style.setProperty(name, value);
  return true;
}

let measured = null;  // [CSS width, CSS height, width, height in device pixels] of the canvas

// The backing store for the measured canvas: one pixel a device pixel, within
// kMaxBackingPixels.
function BackingStoreSize() {
  const deviceWidth = Math.max(1, measured[2]);
  const deviceHeight = Math.max(1, measured[3]);
  const shrink = Math.min(1, Math.sqrt(kMaxBackingPixels / (deviceWidth * deviceHeight)));
  return [Math.max(1, Math.floor(deviceWidth * shrink)), Math.max(1, Math.floor(deviceHeight * shrink))];
}

function ApplyBackingStore() {
  const run = Runner.Current();
  if (measured === null || state !== "running" || run === null || run.module === null ||
      typeof run.module.setBackingStore !== "function")
    return;
  const size = BackingStoreSize();
  run.module.setBackingStore(Math.round(measured[0]), Math.round(measured[1]), size[0], size[1]);
}

// The canvas's CSS size times the display's density. Its height is set to a whole
// number of device pixels, the nearest to 4:3, so that the browser shows the backing
// store pixel for pixel. The observer's own count of device pixels is not used: under
// Chromium's device emulation it stays at the CSS size.
function Measure() {
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.getBoundingClientRect().width;
  const deviceHeight = Math.round(width * 3 / 4 * ratio);
  const height = deviceHeight / ratio;
  // On the root, which every run's canvas inherits; Emscripten's GLFW clears the
  // canvas's own inline width and height.
  SetRootProperty("--canvas-height", height + "px");
  measured = [width, height, Math.round(width * ratio), deviceHeight];
  ApplyBackingStore();
}

// The canvas's size in device pixels changes with the layout, with the page's zoom
// and when the window moves to a screen of another density.
const canvasObserver = new ResizeObserver(Measure);

function ObserveCanvas() {
  try {
    canvasObserver.observe(canvas, {box: "device-pixel-content-box"});
  } catch (error) {
    canvasObserver.observe(canvas);  // browsers without that box see a change of density below
  }
}

function FollowLayout() {
  FitCanvas();
  const observer = new ResizeObserver(FitCanvas);
  for (const element of [heading, controls, panel])
    observer.observe(element);
  window.addEventListener("resize", FitCanvas);
  if (window.visualViewport)
    window.visualViewport.addEventListener("resize", FitEditor);
  ObserveCanvas();
  (function WatchRatio() {
    const query = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    query.addEventListener("change", function () { Measure(); FitCanvas(); WatchRatio(); }, {once: true});
  })();
}

// ---- keys, buttons and pointers

// Keys reach the program only while they act, and act as a page's keys: Tab moves the
// focus on, Space on the canvas does not scroll, and Space or Enter on a button
// presses that button. Keys typed anywhere else, the editor among them, never reach
// it: the program's runtime listens in its own iframe, and gets a copy of each key
// that acts.
function RelayKey(event) {
  if (!event.isTrusted || !KeysAct())
    return;
  const onButton = buttons.includes(document.activeElement);
  if (event.key === "Tab" || (onButton && (event.key === " " || event.key === "Enter")))
    return;
  Runner.SendKey(event.type, {key: event.key, code: event.code, keyCode: event.keyCode, which: event.which,
                              charCode: event.charCode, repeat: event.repeat, shiftKey: event.shiftKey,
                              ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey});
  if (event.key === " ")
    event.preventDefault();
}

// Hands the program a press and release of the key with this code, through the
// same key handling as the keyboard's.
function PressKey(code) {
  const [key, legacyCode] = kKeys[code];
  for (const type of ["keydown", "keyup"])
    Runner.SendKey(type, {key: key, code: code, keyCode: legacyCode, which: legacyCode});
}

function PressButton(event) {
  if (state !== "running")
    return;
  // A tap or click leaves the keyboard focus on the canvas, where the keys act; a
  // button reached with the keyboard keeps it.
  if (event.detail > 0)
    canvas.focus({preventScroll: true});
  PressKey(event.currentTarget.dataset.key);
}

// A finger or a pen steers as the mouse does: the browser sends mouse moves for a
// mouse only, so each move of another pointer becomes one.
function RelayPointer(event) {
  if (event.type === "pointerdown")
    canvas.focus({preventScroll: true});
  if (event.pointerType === "mouse" || !event.isPrimary)
    return;
  canvas.dispatchEvent(new MouseEvent("mousemove", {
    clientX: event.clientX, clientY: event.clientY, screenX: event.screenX, screenY: event.screenY,
    bubbles: true, cancelable: true, view: window}));
}

// ---- runs

// The program cannot build its buffers and shaders again by itself; the page asks for
// the context back and, when the browser gives it, runs the program again. Until
// then the program waits, drawing nothing (web/wait_events.js).
function ContextLost(run, event) {
  if (Runner.Current() !== run)
    return;
  event.preventDefault();
  if (running !== null && running.kind !== "original")
    Drafts.LostContext();
  SetStatus("context-lost", "The browser took the graphics context from this page, as it may from a page in " +
                            "the background, and the picture cannot come back by itself. ");
  const reload = document.createElement("button");
  reload.type = "button";
  reload.textContent = "Reload the page";
  reload.addEventListener("click", function () { location.reload(); });
  status.appendChild(reload);
  buttons.forEach(function (button) { button.disabled = true; });
}

function ContextRestored(run) {
  if (Runner.Current() !== run || running === null)
    return;
  // A draft whose run lost the context is not run again by itself.
  if (running.kind === "draft" && Drafts.Load() !== null && Drafts.Load().lost && original !== null)
    Run({bytes: original, kind: "original"});
  else
    Run(running);
}

// A canvas that has never had a context, in the place of the last run's, which keeps
// its own. The first run takes the page's own.
function FreshCanvas() {
  if (Runner.Current() === null)
    return canvas;
  const fresh = canvas.cloneNode(true);
  const hadFocus = document.activeElement === canvas;
  canvasObserver.unobserve(canvas);
  canvas.replaceWith(fresh);
  canvas = fresh;
  ObserveCanvas();
  if (hadFocus)
    canvas.focus({preventScroll: true});
  return canvas;
}

function ListenToCanvas(target, run) {
  target.addEventListener("pointerdown", RelayPointer);
  target.addEventListener("pointermove", RelayPointer);
  target.addEventListener("webglcontextlost", function (event) { ContextLost(run, event); });
  target.addEventListener("webglcontextrestored", function () { ContextRestored(run); });
  target.addEventListener("focus", ShowFocus);
  target.addEventListener("blur", ShowFocus);
}

// The bytes the program is handed for the file: as the checker rewrites it for WebGL 2,
// or as they are while there is no checker.
function ForWebGL2(bytes) {
  return checker !== null ? Checker.RewriteLoaded(checker, bytes) : bytes;
}

// Runs the program from its start with file = {bytes, kind}; bytes null: the file as the
// data package holds it, or none when the package is missing.
function Run(file) {
  running = file;
  output.replaceChildren();
  if (dataMissing !== null)
    Show(dataMissing + "; the program starts without its shader file.", "stderr");
  SetStatus("loading", "Loading…");
  buttons.forEach(function (button) { button.disabled = true; });
  const target = FreshCanvas();
  const starting = Runner.Start(target, {
    files: function (FS) {
      // Without the package the program must find no shader file at all, not an
      // empty one.
      if (dataMissing !== null && file.bytes === null) {
        FS.unlink("/" + kFileName);
        return;
      }
      // A copy of this page's own: an array of the run's would keep the run's whole
      // runtime alive after its end.
      if (original === null && dataMissing === null)
        original = new Uint8Array(FS.readFile("/" + kFileName));
      const bytes = file.bytes !== null ? file.bytes : original;
      if (bytes === null)
        return;
      if (file.bytes === null)
        running = {bytes: original, kind: "original"};
      FS.writeFile("/" + kFileName, ForWebGL2(bytes));
    },
    started: function (run) {
      SetStatus("running", "");
      buttons.forEach(function (button) { button.disabled = false; });
      ShowFocus();
      // The program runs until its first wait for events, its window made by then.
      setTimeout(ApplyBackingStore, 0);
      // A run that hangs the page, as an endless loop in a shader can, never gets to
      // prove itself: neither the time passes nor is the page left of its own accord.
      if (running.kind === "draft") {
        Drafts.BeginTrial();
        const proved = function () {
          window.removeEventListener("pagehide", proved);
          if (Runner.Current() === run && state === "running")
            Drafts.Proved();
        };
        setTimeout(proved, kTrialTime);
        window.addEventListener("pagehide", proved);
      }
      FileRan();
    },
    print: function (text) { Show(text, "stdout"); },
    printErr: function (text) { Show(text, "stderr"); },
    exit: function (code) {
      if (state === "context-lost")
        return;
      SetStatus("ended", "The program has ended (exit code " + code + "). Reload the page to start it again.");
      buttons.forEach(function (button) { button.disabled = true; });
    },
    abort: function (what) {
      SetStatus("failed", "The program stopped with an error: " + what);
    },
  });
  ListenToCanvas(target, Runner.Current());
  starting.catch(function (error) {
    SetStatus("failed", error.message);
  });
}

// ---- the editor and the file

// The file the editor holds now, as bytes.
function EditedBytes() {
  return Encode(editor.Text());
}

function ShowProblems(problems) {
  problemList.replaceChildren();
  for (const problem of problems) {
    const item = document.createElement("li");
    item.className = problem.severity;
    const go = document.createElement("button");
    go.type = "button";
    go.textContent = problem.text;
    if (problem.line > 0)
      go.addEventListener("click", function () { editor.GoTo(problem.line, problem.column); });
    else
      go.disabled = true;
    item.appendChild(go);
    problemList.appendChild(item);
  }
  problemList.hidden = problems.length === 0;
}

// The checker's findings for the bytes: {code, problems}; without the checker, none.
async function CheckBytes(bytes) {
  if (checker === null)
    return {code: 0, problems: []};
  return Checker.Check(bytes);
}

// After a run has started with the file: the buttons and lines that depend on it.
function FileRan() {
  anywayButton.hidden = true;
  if (running.kind === "link")
    NoteFile("The shader file comes from the link.", [["Back to the original", BackToOriginal]]);
}

// Apply: checks the edited file and runs it when the check finds no error; with
// anyway, runs it regardless. A bad file leaves the running program as it is.
async function Apply(anyway) {
  if (editor === null)
    return;
  const bytes = EditedBytes();
  if (!anyway) {
    const result = await CheckBytes(bytes);
    ShowProblems(result.problems);
    editor.Mark(result.problems);
    if (result.code !== 0) {
      anywayButton.hidden = false;
      NoteEditor(result.code === 1
        ? "The checker found errors, listed below; the program runs on with the file it had. Run anyway runs this one."
        : "The file could not be checked; the program runs on with the file it had. Run anyway runs this one.");
      return;
    }
  }
  NoteEditor("");
  if (linked !== null) {
    // Applied, the linked file becomes the person's draft.
    linked = null;
    history.replaceState(null, "", location.pathname + location.search);
    NoteFile("");
  }
  KeepDraft(editor.Text());
  Run({bytes: bytes, kind: SameBytes(bytes, original) ? "original" : "draft"});
}

// Keeps the text as the draft, or forgets the draft when the text is the original.
function KeepDraft(text) {
  if (linked !== null)
    return;  // the linked file is not the person's draft until applied
  if (original !== null && SameBytes(Encode(text), original)) {
    Drafts.Forget();
    return;
  }
  if (!Drafts.Save(text) && !storageNoted) {
    storageNoted = true;
    const why = Drafts.Refused();
    NoteEditor("This browser refuses the page its storage" + (why ? " (" + why.name + ")" : "") +
               ", so the draft will not be kept after the page is closed; editing still works.");
  }
}

// Back to the original: the editor gets the shipped file, as a change that undo takes
// back, the draft is forgotten, and the original runs.
function BackToOriginal() {
  if (original === null)
    return;
  if (linked !== null) {
    linked = null;
    history.replaceState(null, "", location.pathname + location.search);
  }
  NoteFile("");
  Drafts.Forget();
  if (editor !== null) {
    editor.Replace(Decode(original));
    ShowProblems([]);
    editor.Mark([]);
  }
  Run({bytes: original, kind: "original"});
}

function Download() {
  const url = URL.createObjectURL(new Blob([EditedBytes()], {type: "application/octet-stream"}));
  const anchor = document.createElement("a");
  anchor.href = url;
  anchor.download = kFileName;
  document.body.appendChild(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
}

// Loads a file the person chose or dropped into the editor, as one change that undo
// takes back; refuses one that is not UTF-8 text or is over 1 MiB.
async function OpenFile(file) {
  if (file.size > kMaxFileBytes) {
    NoteEditor(file.name + " is not opened: it is over 1 MiB.");
    return;
  }
  const text = Decode(new Uint8Array(await file.arrayBuffer()));
  if (text === null || text.includes("\0")) {
    NoteEditor(file.name + " is not opened: it is not UTF-8 text.");
    return;
  }
  NoteEditor("Opened " + file.name + "; Apply runs it.");
  editor.Replace(text);
}

async function CopyLink() {
  try {
    const Link = await import("./link.js");
    const link = await Link.MakeLink(location.origin + location.pathname + location.search, EditedBytes());
    linkField.value = link;
    linkField.parentElement.hidden = false;
    linkField.focus();
    linkField.select();
    try {
      await navigator.clipboard.writeText(link);
      NoteEditor("The link is on the clipboard, and in the field below.");
    } catch (error) {
      NoteEditor("The browser let the page put nothing on the clipboard; the link is selected in the field below.");
    }
  } catch (error) {
    NoteEditor("No link could be made: " + error.message);
  }
}

// Opens the editor, made the first time with text.
async function OpenEditor(text) {
  panel.hidden = false;
  editButton.setAttribute("aria-expanded", "true");
  editButton.textContent = "Close the editor";
  if (editor === null) {
    try {
      const Editor = await import("./editor.js");
      editor = Editor.CreateEditor(editorHolder, text, {
        label: kFileName + ", the shader file",
        changed: function (newText) { KeepDraft(newText); anywayButton.hidden = true; },
        apply: function () { Apply(false); },
        check: async function (newText) { return (await CheckBytes(Encode(newText))).problems; },
        checked: ShowProblems,
      });
    } catch (error) {
      NoteEditor("The editor could not be loaded: " + error.message);
    }
  }
  FitCanvas();
}

function CloseEditor() {
  panel.hidden = true;
  editButton.setAttribute("aria-expanded", "false");
  editButton.textContent = "Edit the shaders";
  FitCanvas();
}

// The text the editor opens with: the linked file while its line is shown, else the
// draft, else the original.
function EditorText() {
  if (linked !== null)
    return Decode(linked);
  const draft = Drafts.Load();
  if (draft !== null)
    return draft.text;
  return original !== null ? Decode(original) : "";
}

function ListenToEditorPanel() {
  editButton.addEventListener("click", function () {
    if (panel.hidden)
      OpenEditor(EditorText());
    else
      CloseEditor();
  });
  applyButton.addEventListener("click", function () { Apply(false); });
  anywayButton.addEventListener("click", function () { Apply(true); });
  originalButton.addEventListener("click", BackToOriginal);
  downloadButton.addEventListener("click", Download);
  linkButton.addEventListener("click", CopyLink);
  openInput.addEventListener("change", function () {
    if (openInput.files.length > 0)
      OpenFile(openInput.files[0]);
    openInput.value = "";
  });
  editorHolder.addEventListener("dragover", function (event) { event.preventDefault(); });
  editorHolder.addEventListener("drop", function (event) {
    if (event.dataTransfer.files.length === 0)
      return;
    event.preventDefault();
    OpenFile(event.dataTransfer.files[0]);
  });
}

// ---- start-up

// The file the page starts with: a link's, if the address has one and it opens; else
// the person's draft, if it did not lose the context when it last ran and the checker
// finds no error in it; else the shipped file. Says why when it passes one over.
async function FirstFile() {
  const draft = Drafts.Load();
  if (location.hash !== "") {
    try {
      const Link = await import("./link.js");
      if (Link.IsLink(location.hash)) {
        const result = await Link.ReadLink(location.hash);
        if (result.bytes && Decode(result.bytes) === null)
          result.error = "The link's file is damaged: it is not UTF-8 text.";
        if (!result.error) {
          linked = result.bytes;
          return {bytes: linked, kind: "link", open: true};
        }
        NoteFile(result.error + " The original shader file runs" + (draft !== null ? "; your draft is kept." : "."));
        return {bytes: null, kind: "original", open: false};
      }
    } catch (error) {
      NoteFile("The link could not be read (" + error.message + "); the original shader file runs.");
      return {bytes: null, kind: "original", open: false};
    }
  }
  if (draft !== null && draft.lost) {
    NoteFile("Your draft lost the graphics context when it last ran, so the original shader file runs. " +
             "The draft is in the editor; Apply runs it.");
    return {bytes: null, kind: "original", open: true};
  }
  if (draft !== null) {
    const bytes = Encode(draft.text);
    const result = await CheckBytes(bytes);
    if (result.code === 0)
      return {bytes: bytes, kind: "draft", open: false};
    NoteFile("Your draft has errors, so the original shader file runs; the draft is in the editor.");
    return {bytes: null, kind: "original", open: true, problems: result.problems};
  }
  return {bytes: null, kind: "original", open: false};
}

async function Start() {
  // The layout fits the screen whether or not the program can run.
  FollowLayout();
  if (location.protocol === "file:") {
    SetStatus("file", "This page was opened from the file system, where the browser may not " +
                      "fetch " + kDataFile + ". Serve this folder instead, for example with " +
                      "scripts/serve-web, and open the address it prints.");
    return;
  }
  const missing = MissingFeature();
  if (missing !== null) {
    SetStatus(missing[0], missing[1]);
    return;
  }
  for (const type of ["keydown", "keyup", "keypress"])
    window.addEventListener(type, RelayKey, true);
  for (const button of buttons) {
    button.addEventListener("click", PressButton);
    button.addEventListener("focus", ShowFocus);
    button.addEventListener("blur", ShowFocus);
  }
  ListenToEditorPanel();

  const downloads = Runner.Download();
  try {
    checker = await Checker.Load();
  } catch (error) {
    checker = null;
    checkerError = error;
  }
  const first = await FirstFile();
  const program = await downloads.catch(function (error) { return {dataError: null, failed: error}; });
  if (program.failed) {
    SetStatus("failed", program.failed.message);
    return;
  }
  dataMissing = program.dataError;
  if (checkerError !== null)
    console.warn("The shader checker is not there (" + checkerError.message + "); Apply runs files unchecked.");
  Run({bytes: first.bytes, kind: first.bytes === null && program.dataError !== null ? "none" : first.kind});
  if (first.open) {
    // The editor opens once the original is known, with the first run's file system.
    const opened = setInterval(function () {
      if (original === null && state === "loading")
        return;
      clearInterval(opened);
      OpenEditor(EditorText()).then(function () {
        if (first.problems && editor !== null) {
          ShowProblems(first.problems);
          editor.Mark(first.problems);
        }
      });
    }, 50);
  }
}

Start();
