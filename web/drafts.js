// The person's draft of the shader file, kept in the browser's storage as it is typed,
// so that it comes back after a reload or when the tab is opened again, and what the
// page knows of its last run: a draft whose run lost the graphics context, as an endless
// loop in a shader does, or never got past its first seconds, is not run again by itself.

const kDraftKey = "skitterdrift.draft";       // the draft's text
const kTrialKey = "skitterdrift.draft.trial"; // "1" while the draft's run has not proved itself
const kLostKey = "skitterdrift.draft.lost";   // "1" once the draft's run lost the context

let refused = null;  // the error with which the storage was refused, once it was

function Storage() {
  try {
    return window.localStorage;
  } catch (error) {
    refused = refused || error;
    return null;
  }
}

function Write(key, value) {
  const storage = Storage();
  if (storage === null)
    return false;
  try {
    if (value === null)
      storage.removeItem(key);
    else
      storage.setItem(key, value);
    return true;
  } catch (error) {
    refused = refused || error;
    return false;
  }
}

function Read(key) {
  const storage = Storage();
  try {
    return storage === null ? null : storage.getItem(key);
  } catch (error) {
    refused = refused || error;
    return null;
  }
}

// The kept draft: {text, lost (its run lost the context, or never proved itself)}, or null.
export function Load() {
  const text = Read(kDraftKey);
  return text === null ? null : {text: text, lost: Read(kLostKey) === "1" || Read(kTrialKey) === "1"};
}

// Keeps the text as the draft; false when the storage refuses it.
export function Save(text) {
  return Write(kDraftKey, text) && Write(kLostKey, null);
}

// Forgets the draft.
export function Forget() {
  Write(kDraftKey, null);
  Write(kTrialKey, null);
  Write(kLostKey, null);
}

// The draft's run begins; until Proved, a reload does not run it by itself.
export function BeginTrial() {
  Write(kTrialKey, "1");
}

export function Proved() {
  Write(kTrialKey, null);
}

export function LostContext() {
  Write(kLostKey, "1");
}

// Whether the storage has refused the page, and why.
export function Refused() {
  return refused;
}
