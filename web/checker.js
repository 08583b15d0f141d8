// The checker: the desktop's skitterdrift-check built for the web (skitterdrift-check.js
// and .wasm beside the page), which compiles every block of a shader file on a WebGL 2
// context of its own and links the particle program as the program does; and the one
// rewrite of a shader file for WebGL 2. The checker's lines, "FILE:LINE[:COLUMN]:
// SEVERITY: MESSAGE", the form the desktop prints, are parsed here and nowhere else.

import {HiddenFrame} from "./runner.js";

const kCheckerScript = "skitterdrift-check.js";
const kCheckedPath = "/Skitterdrift.glsl";  // the file name in the checker's lines is its last component
const kRewrittenPath = "/Skitterdrift.webgl2.glsl";
// FILE[:LINE[:COLUMN]]: SEVERITY: MESSAGE, the message ending in " [block]" when it is a
// block's.
const kProblemLine = /^Skitterdrift\.glsl(?::([0-9]+))?(?::([0-9]+))?: (error|warning): (.*)$/s;
const kBlockSuffix = / \[([^\]]*)\]$/;

let loading = null;  // Promise of the checker's module
let lines = [];      // what the checker printed on its standard error since the last check

// One line of the checker as a problem: {line, column (0 when none), severity, message,
// block ("" when none), text (the line itself)}. A line of another form is a problem of
// the file as a whole, its text the message.
export function ParseProblem(text) {
  const parts = kProblemLine.exec(text);
  if (parts === null)
    return {line: 0, column: 0, severity: "error", message: text, block: "", text: text};
  const block = kBlockSuffix.exec(parts[4]);
  return {line: parts[1] ? Number(parts[1]) : 0, column: parts[2] ? Number(parts[2]) : 0, severity: parts[3],
          message: parts[4], block: block ? block[1] : "", text: text};
}

// Loads the checker's module once, in a same-origin iframe of its own that is never
// shown: its GLFW listens for keys on its window, and cancels Backspace and Tab there,
// not in the page. Its WebGL 2 context lives on a canvas of that iframe.
export function Load() {
  if (loading === null) {
    loading = new Promise(function (resolve, reject) {
      const frame = HiddenFrame();
      const frameWindow = frame.contentWindow;
      const script = frame.contentDocument.createElement("script");
      script.src = new URL(kCheckerScript, document.baseURI).href;
      script.onload = function () {
        if (typeof frameWindow.SkitterdriftCheck !== "function") {
          reject(new Error(kCheckerScript + " holds no checker"));
          return;
        }
        frameWindow.SkitterdriftCheck({
          canvas: frame.contentDocument.createElement("canvas"),
          print: function () {},
          printErr: function (line) { lines.push(line); },
        }).then(resolve, reject);
      };
      script.onerror = function () { reject(new Error("The browser could not load " + kCheckerScript + " from this folder.")); };
      frame.contentDocument.body.appendChild(script);
    });
  }
  return loading;
}

// Checks the file's bytes: {code (0: it would run, warnings allowed; 1: errors; 2: it
// could not be checked), problems}.
export async function Check(bytes) {
  const module = await Load();
  module.FS.writeFile(kCheckedPath, bytes);
  lines = [];
  const code = module.ccall("CheckShaderFile", "number", ["string"], [kCheckedPath]);
  const problems = lines.map(ParseProblem);
  lines = [];
  return {code: code, problems: problems};
}

// The file's bytes as the program must be handed them in WebGL 2; the checker's module
// must have been loaded.
export function RewriteLoaded(module, bytes) {
  module.FS.writeFile(kCheckedPath, bytes);
  module.ccall("RewriteShaderFileForWebGL2", "number", ["string", "string"], [kCheckedPath, kRewrittenPath]);
  return new Uint8Array(module.FS.readFile(kRewrittenPath));  // an array of the page's own
}
