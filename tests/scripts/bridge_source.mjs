// A page-script bridge's source with its placeholders filled as the build fills them: the
// platform domain, and the page API global the framework's header names.
import { readFileSync, existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const frameworkHeader = path.join(here, "../../src/framework/page_api.hpp");

function frameworkPageApi() {
  if (!existsSync(frameworkHeader)) return undefined;
  return /kPageApiGlobal\s*=\s*"([^"]+)"/.exec(readFileSync(frameworkHeader, "utf8"))?.[1];
}

export const DOMAIN = process.env.KORVI_PLATFORM_DOMAIN ?? "korvi.ir";
export const API = process.env.KORVI_PAGE_API ?? frameworkPageApi() ?? "__KORVI_HOST__";

// `file` names a script in scripts/page.
export function bridgeText(file) {
  return readFileSync(path.join(here, "../../scripts/page", file), "utf8")
    .replaceAll("@KORVI_PLATFORM_DOMAIN@", DOMAIN)
    .replaceAll("@KORVI_PAGE_API@", API);
}
