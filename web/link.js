// Links that share a shader file: the page's address with the file in its fragment,
// "#v<N>=" and the file compressed by raw deflate with the shipped file of link version
// N as its preset dictionary, in base64url. Most shared files are edits of the shipped
// one, which the dictionary makes short. Each version's dictionary is kept beside the
// page as links/v<N>.glsl, so that old links still open; links/index.json names the
// version new links take.
import {deflateSync, Inflate} from "fflate";

export const kMaxFileBytes = 1024 * 1024;  // the largest file a link may carry
// The longest fragment read: base64 of a megabyte that would not compress, and some.
const kMaxFragmentLength = 2 * 1024 * 1024;
// Input bytes handed to the decompressor at a time, so that a fragment that unpacks to
// far more than kMaxFileBytes is stopped within one step of passing it.
const kInflateStep = 4096;
const kLinkFragment = /^#v([0-9]+)=(.*)$/s;

const dictionaries = new Map();  // link version -> Promise of its dictionary's bytes, or null

function Dictionary(version) {
  if (!dictionaries.has(version)) {
    dictionaries.set(version, fetch("links/v" + version + ".glsl").then(function (response) {
      return response.ok ? response.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); }) : null;
    }, function () { return null; }));
  }
  return dictionaries.get(version);
}

async function CurrentVersion() {
  const response = await fetch("links/index.json");
  if (!response.ok)
    throw new Error("links/index.json: HTTP " + response.status);
  return (await response.json()).current;
}

function ToBase64Url(bytes) {
  let binary = "";
  for (let start = 0; start < bytes.length; start += 0x8000)
    binary += String.fromCharCode.apply(null, bytes.subarray(start, start + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function FromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1)
    return null;
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/") + "===".slice((text.length + 3) % 4));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i)
    bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The link to the file's bytes from the page at address (without a fragment).
export async function MakeLink(address, bytes) {
  const version = await CurrentVersion();
  const dictionary = await Dictionary(version);
  if (dictionary === null)
    throw new Error("links/v" + version + ".glsl is missing beside the page");
  return address + "#v" + version + "=" + ToBase64Url(deflateSync(bytes, {level: 9, dictionary: dictionary}));
}

// Whether the fragment is meant as a link, good or bad.
export function IsLink(fragment) {
  return /^#v[0-9]/.test(fragment);
}

// The file a link's fragment carries: {bytes} or {error: a sentence saying why not}.
export async function ReadLink(fragment) {
  if (fragment.length > kMaxFragmentLength)
    return {error: "The link is longer than any link of a file up to 1 MiB."};
  const parts = kLinkFragment.exec(fragment);
  if (parts === null)
    return {error: "The link's fragment is not of the form #v<number>=<file>."};
  const version = Number(parts[1]);
  const dictionary = version > 0 ? await Dictionary(version) : null;
  if (dictionary === null)
    return {error: "The link is of version " + parts[1] + ", which this page does not know."};
  const packed = FromBase64Url(parts[2]);
  if (packed === null)
    return {error: "The link's file is damaged: it is not base64url."};
  const pieces = [];
  let size = 0;
  let finished = false;
  try {
    const inflate = new Inflate({dictionary: dictionary});
    inflate.ondata = function (piece, final) {
      size += piece.length;
      if (size > kMaxFileBytes)
        throw new RangeError("too large");
      pieces.push(piece);
      finished = final;
    };
    for (let start = 0; start < packed.length; start += kInflateStep)
      inflate.push(packed.subarray(start, start + kInflateStep), start + kInflateStep >= packed.length);
    if (packed.length === 0)
      inflate.push(packed, true);
  } catch (error) {
    if (error instanceof RangeError)
      return {error: "The link's file unpacks to more than 1 MiB."};
    return {error: "The link's file is damaged or cut short: it does not unpack."};
  }
  if (!finished)
    return {error: "The link's file is cut short: it does not unpack."};
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return {bytes: bytes};
}
