// The shader file's editor: CodeMirror 6 with line numbers, GLSL highlighting, undo and
// redo, search, Tab to indent, and the checker's problems marked at their lines. It
// holds the text exactly: only a line feed ends a line, so a carriage return stays a
// character of its line and the text comes back byte for byte.
import {EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter, drawSelection,
        highlightSpecialChars} from "@codemirror/view";
import {EditorState, EditorSelection, Prec} from "@codemirror/state";
import {defaultKeymap, history, historyKeymap, indentWithTab} from "@codemirror/commands";
import {StreamLanguage, syntaxHighlighting, defaultHighlightStyle, bracketMatching} from "@codemirror/language";
import {shader} from "@codemirror/legacy-modes/mode/clike";
import {search, searchKeymap, highlightSelectionMatches} from "@codemirror/search";
import {linter, lintGutter, setDiagnostics} from "@codemirror/lint";

// How long after the last keystroke the file is checked, in milliseconds.
const kCheckDelay = 1000;

// A problem's place in the document: its line (clamped to the document, whose last
// line stands for the end of the file), from its column or the line's start to the
// line's end.
function Diagnostic(doc, problem) {
  const line = doc.line(Math.min(Math.max(problem.line || 1, 1), doc.lines));
  const from = problem.column ? Math.min(line.from + problem.column - 1, line.to) : line.from;
  return {from: from, to: Math.max(from, line.to), severity: problem.severity === "warning" ? "warning" : "error",
          message: problem.message};
}

// An editor in parent holding text. options:
//   label          its accessible name
//   changed(text)  after every change of the text
//   apply()        Ctrl+Enter, or Cmd+Enter on macOS
//   check(text)    a promise of the problems of the text, [{line, column, severity,
//                  message}], asked about a second after the last change
//   checked(problems)  with each answer of check
export function CreateEditor(parent, text, options) {
  const checkSource = linter(async function (view) {
    const problems = await options.check(view.state.doc.toString());
    if (options.checked)
      options.checked(problems);
    return problems.map(function (problem) { return Diagnostic(view.state.doc, problem); });
  }, {delay: kCheckDelay});
  const view = new EditorView({
    parent: parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        EditorState.lineSeparator.of("\n"),
        lineNumbers(),
        highlightActiveLineGutter(),
        highlightSpecialChars(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        bracketMatching(),
        highlightSelectionMatches(),
        StreamLanguage.define(shader),
        syntaxHighlighting(defaultHighlightStyle, {fallback: true}),
        search({top: true}),
        lintGutter(),
        checkSource,
        Prec.highest(keymap.of([{key: "Mod-Enter", run: function () { options.apply(); return true; }}])),
        keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, indentWithTab]),
        EditorView.contentAttributes.of({"aria-label": options.label, "autocapitalize": "off",
                                         "autocorrect": "off", "spellcheck": "false"}),
        EditorView.updateListener.of(function (update) {
          if (update.docChanged)
            options.changed(update.state.doc.toString());
        }),
      ],
    }),
  });
  return {
    view: view,
    Text: function () { return view.state.doc.toString(); },
    // Replaces the whole text as one change, which undo takes back.
    Replace: function (newText) {
      view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: newText}});
    },
    // Marks the problems, as the check after typing does.
    Mark: function (problems) {
      const doc = view.state.doc;
      view.dispatch(setDiagnostics(view.state, problems.map(function (problem) { return Diagnostic(doc, problem); })));
    },
    // Puts the cursor at the start of the line (and the column, if given) and shows it.
    GoTo: function (line, column) {
      const place = Diagnostic(view.state.doc, {line: line, column: column});
      view.dispatch({selection: EditorSelection.cursor(place.from), scrollIntoView: true});
      view.focus();
    },
    Focus: function () { view.focus(); },
  };
}
