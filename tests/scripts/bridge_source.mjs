// A page script's source with its placeholders filled as the build fills them: the platform
// domain, and the page API global the build names (KORVI_PAGE_API_GLOBAL, handed over by
// ctest as KORVI_PAGE_API).
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.join(here, "../..");

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the script tests through ctest)`);
  return value;
}

export const DOMAIN = required("KORVI_PLATFORM_DOMAIN");
export const API = required("KORVI_PAGE_API");

// `file` is a path from the repository's root.
export function sourceText(file) {
  return readFileSync(path.join(repo, file), "utf8")
    .replaceAll("@KORVI_PLATFORM_DOMAIN@", DOMAIN)
    .replaceAll("@KORVI_PAGE_API@", API);
}

// `file` names a script in scripts/page.
export function bridgeText(file) {
  return sourceText(path.join("scripts/page", file));
}

// The whole page-script text the build embeds (KORVI_PAGE_SCRIPT_JS, handed over by ctest).
export function builtPageScriptText() {
  return readFileSync(required("KORVI_PAGE_SCRIPT_JS"), "utf8");
}
