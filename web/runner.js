// The runner: runs the program from its start, as often as the page asks, each run with
// a shader file of its own on a fresh canvas and WebGL 2 context. The program's code is
// downloaded and compiled once; each run's Emscripten runtime lives in a same-origin
// iframe of its own, so that ending a run ends its listeners, timers and memory with
// the iframe, and its context is given up at once.

const kProgramScript = "skitterdrift.js";
const kProgramWasm = "skitterdrift.wasm";
const kDataPackage = "skitterdrift.data";

// The window properties through which the runtime measures the pointer against the
// page's scrolling: the canvas is this page's, the runtime the iframe's.
const kScrollProperties = ["scrollX", "scrollY", "pageXOffset", "pageYOffset"];

let downloads = null;  // Promise of {script, wasm, data, dataError}, fetched once
let current = null;    // the run going now, or null

async function FetchOk(path) {
  const response = await fetch(path);
  if (!response.ok)
    throw new Error("HTTP " + response.status + (response.statusText ? " " + response.statusText : ""));
  return response;
}

// Fetches the program's script and compiles its code, once for every run. The data
// package, which holds the shipped shader file, may be missing: dataError then says why
// and data is empty.
export function Download() {
  if (downloads === null) {
    const data = FetchOk(kDataPackage).then(function (response) { return response.arrayBuffer(); })
      .then(function (buffer) { return {data: buffer, dataError: null}; },
            function (error) { return {data: new ArrayBuffer(0), dataError: kDataPackage + " could not be fetched (" + error.message + ")"}; });
    const script = FetchOk(kProgramScript).then(function (response) { return response.text(); }, function () {
      throw new Error("The browser could not load " + kProgramScript + " from this folder.");
    });
    const wasm = FetchOk(kProgramWasm).then(function (response) { return response.arrayBuffer(); })
      .then(function (bytes) { return WebAssembly.compile(bytes); });
    downloads = Promise.all([script, wasm, data]).then(function ([scriptText, module, package_]) {
      return {script: scriptText, wasm: module, data: package_.data, dataError: package_.dataError};
    });
  }
  return downloads;
}

// A same-origin iframe in the page that is never shown nor reached by the keyboard,
// for a runtime of its own.
export function HiddenFrame() {
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.tabIndex = -1;
  frame.style.cssText = "position: absolute; width: 0; height: 0; border: 0; visibility: hidden";
  document.body.appendChild(frame);
  return frame;
}

// Gives up the run's context, so that it counts no longer against the browser's few,
// and removes its iframe with the runtime in it.
function End(run) {
  run.ended = true;
  run.module = null;
  const frameWindow = run.frame.contentWindow;
  const context = frameWindow ? (frameWindow.GLctx || (frameWindow.Module && frameWindow.Module.ctx)) : null;
  if (context && !context.isContextLost()) {
    const lose = context.getExtension("WEBGL_lose_context");
    if (lose)
      lose.loseContext();
  }
  run.frame.remove();
}

// Ends the run going now, if any.
export function Stop() {
  if (current !== null) {
    End(current);
    current = null;
  }
}

// Starts the program afresh on canvas, a canvas that has never had a context, once the
// downloads are there; ends the run before it. hooks:
//   files(FS)        before main: puts the run's files into the program's file system
//                    (the data package's are there already)
//   started(run)     then, before main runs
//   print(text), printErr(text), exit(code), abort(what): the runtime's own
// Each hook is called only while its run is the current one. Returns the run:
// {canvas, module (the runtime's Module, from started on), ended}.
export async function Start(canvas, hooks) {
  Stop();
  const run = {canvas: canvas, module: null, ended: false, frame: null};
  current = run;
  const program = await Download();
  if (run.ended)
    return run;
  const frame = HiddenFrame();
  run.frame = frame;
  const frameWindow = frame.contentWindow;
  for (const name of kScrollProperties)
    Object.defineProperty(frameWindow, name, {get: function () { return window[name]; }, configurable: true});

  function Live(hook) {
    return function () {
      if (!run.ended && hooks[hook])
        return hooks[hook].apply(null, arguments);
    };
  }
  const module = {
    canvas: canvas,
    print: Live("print"),
    printErr: Live("printErr"),
    // Each run its own copy, made in the iframe, whose runtime takes only its own
    // ArrayBuffers; the file system keeps the package's bytes as they are given.
    getPreloadedPackage: function () {
      const copy = new frameWindow.ArrayBuffer(program.data.byteLength);
      new frameWindow.Uint8Array(copy).set(new Uint8Array(program.data));
      return copy;
    },
    instantiateWasm: function (imports, receive) {
      WebAssembly.instantiate(program.wasm, imports).then(function (instance) { receive(instance, program.wasm); })
        .catch(function (error) { Live("abort")(String(error)); });
      return {};
    },
    onRuntimeInitialized: function () {
      if (run.ended)
        return;
      run.module = module;
      if (hooks.files)
        hooks.files(module.FS);
      Live("started")(run);
    },
    onExit: Live("exit"),
    onAbort: Live("abort"),
  };
  frameWindow.Module = module;
  const script = frame.contentDocument.createElement("script");
  script.textContent = program.script;
  frame.contentDocument.body.appendChild(script);
  return run;
}

// Hands the run going now a key event of the type with the properties given, among
// them the legacy keyCode the runtime reads; true when the program's side cancelled it.
export function SendKey(type, properties) {
  if (current === null || current.frame === null || current.ended)
    return false;
  const frameWindow = current.frame.contentWindow;
  const event = new frameWindow.KeyboardEvent(type, Object.assign({bubbles: true, cancelable: true}, properties));
  for (const name of ["keyCode", "which", "charCode"])
    Object.defineProperty(event, name, {value: properties[name] || 0});
  frameWindow.dispatchEvent(event);
  return event.defaultPrevented;
}

// The run going now, or null.
export function Current() {
  return current;
}
