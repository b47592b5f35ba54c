// The launcher scope guard, run as part of the real page-script text in a fake top window
// with WHATWG URL, a controllable clock and session storage.
import { test } from "node:test";
import assert from "node:assert/strict";
import vm from "node:vm";
import { builtPageScriptText } from "./bridge_source.mjs";

const pageScript = builtPageScriptText();

const START = "https://www.korvi.ir/app/lantel?standalone=1&sv=1.0.0.12";
const LAUNCHER = "https://www.korvi.ir/";

class MemoryStorage {
  constructor() {
    this.items = new Map();
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    this.items.set(key, String(value));
  }
}

// Session storage that refuses to be used, the way a page without it behaves.
const brokenStorage = {
  getItem() {
    throw new Error("SecurityError");
  },
  setItem() {
    throw new Error("SecurityError");
  },
};

// Loads the page-script text into a fresh top window showing `href`. Answers the window and
// the addresses the guard sent it to.
function load({ href, referrer = "", panel = START, storage = new MemoryStorage(), now = 1e12, top = true, prepare }) {
  const replaced = [];
  const url = new URL(href);
  const window = {
    location: {
      href,
      origin: url.origin,
      pathname: url.pathname,
      replace(target) {
        replaced.push(String(target));
      },
    },
    addEventListener() {},
    postMessage() {},
    URL,
    Date: { now: () => now },
  };
  Object.defineProperty(window, "sessionStorage", {
    get() {
      if (storage === "throws") throw new Error("SecurityError");
      return storage;
    },
  });
  window.window = window;
  window.self = window;
  window.top = top ? window : {};
  window.document = { referrer };
  if (panel !== null) window.__KV_PANEL_URL = panel;  // null: no panel address at all
  if (prepare) prepare(window);
  vm.createContext(window);
  vm.runInContext(pageScript, window);
  return { window, replaced, storage };
}

test("the decision function sends launcher pages of the panel's host back to the panel", () => {
  const { window } = load({ href: "https://www.korvi.ir/app/lantel" });
  const target = window.__kvScopeTarget;
  const browser = "https://www.korvi.ir/app/browser?x=1";
  const cases = [
    [START, "https://www.korvi.ir/", "", START],
    [START, "https://www.korvi.ir", "", START],
    [START, "https://www.korvi.ir/index.html", "", START],
    [START, "https://www.korvi.ir/index.htm#top", "", START],
    [START, "https://www.korvi.ir/home", "", START],
    [START, "https://WWW.KORVI.IR:443/home", "", START],
    [START, "https://www.korvi.ir/Home", "", ""],
    [START, "https://www.korvi.ir/home/", "", ""],
    [START, "https://www.korvi.ir/app/lantel", "", ""],
    [START, "https://www.korvi.ir/app/lantel/settings", "https://www.korvi.ir/", ""],
    [START, "https://www.korvi.ir/app/lantelx", "", ""],
    [START, "https://www.korvi.ir/app/lantelx", "https://www.korvi.ir/home", START],
    [START, "https://www.korvi.ir/app/lantelx", "https://www.korvi.ir/app/other", ""],
    [START, "https://www.korvi.ir/app/lantelx", "https://other.test/", ""],
    [START, "https://www.korvi.ir/app/lantelx", "not an address", ""],
    [START, "https://www.korvi.ir/?next=/app/x", "", ""],
    [START, "https://www.korvi.ir/?ticket=", "", ""],
    [START, "https://www.korvi.ir/?korvi_sso=1&x=2", "", ""],
    [START, "https://www.korvi.ir/?other=1", "", START],
    [START, "https://www.korvi.ir:8443/", "", ""],
    [START, "http://www.korvi.ir/", "", ""],
    [START, "https://other.test/", "", ""],
    [START, "https://sub.korvi.ir/", "", ""],
    [START, "about:blank", "", ""],
    [START, "not an address", "", ""],
    [browser, "https://www.korvi.ir/", "", ""],
    [browser, "https://www.korvi.ir/home", "https://www.korvi.ir/", ""],
    ["https://www.korvi.ir/app/", "https://www.korvi.ir/", "", ""],
    ["https://www.korvi.ir/app//x", "https://www.korvi.ir/", "", ""],
    ["https://www.korvi.ir/lantel", "https://www.korvi.ir/", "", ""],
    ["https://www.korvi.ir/app/battle/room/7", "https://www.korvi.ir/", "", "https://www.korvi.ir/app/battle/room/7"],
    ["https://www.korvi.ir/app/battle/room", "https://www.korvi.ir/app/battle/other", "", ""],
    ["HTTPS://WWW.KORVI.IR/app/lantel", "https://www.korvi.ir/", "", "https://www.korvi.ir/app/lantel"],
    [undefined, "https://www.korvi.ir/", "", ""],
  ];
  for (const [start, current, referrer, expected] of cases) {
    assert.equal(target(start, current, referrer), expected, `${start} | ${current} | ${referrer}`);
  }
});

test("a launcher page is replaced with the panel and the bounce is recorded", () => {
  const { replaced, storage } = load({ href: LAUNCHER, now: 5000 });
  assert.deepEqual(replaced, [START]);
  assert.equal(storage.getItem("korvi.scope.bounce"), '{"n":1,"t":5000}');

  // A page the guard leaves alone changes nothing.
  const panel = load({ href: "https://www.korvi.ir/app/lantel/x" });
  assert.deepEqual(panel.replaced, []);
  assert.equal(panel.storage.getItem("korvi.scope.bounce"), null);
});

test("the fourth bounce within 15 s of the previous one is not made", () => {
  const storage = new MemoryStorage();
  const bounces = [0, 14000, 28000, 42000].map((now) => load({ href: LAUNCHER, storage, now }).replaced.length);
  assert.deepEqual(bounces, [1, 1, 1, 0]);
  assert.equal(storage.getItem("korvi.scope.bounce"), '{"n":3,"t":28000}');

  // 15 s after the latest bounce the count starts again.
  assert.deepEqual(load({ href: LAUNCHER, storage, now: 42999 }).replaced, []);
  assert.deepEqual(load({ href: LAUNCHER, storage, now: 43000 }).replaced, [START]);
  assert.equal(storage.getItem("korvi.scope.bounce"), '{"n":1,"t":43000}');
});

test("stored records that do not count are read as no bounce", () => {
  const records = ['{"n":3,"t":"5000"}', '{"t":5000}', "null", "[3]", '{"n":"3","t":5000}', '{"n":2.9,"t":5000}'];
  for (const record of records) {
    const storage = new MemoryStorage();
    storage.setItem("korvi.scope.bounce", record);
    const { replaced } = load({ href: LAUNCHER, storage, now: 6000 });
    assert.deepEqual(replaced, [START], record);
    const expected = record === '{"n":2.9,"t":5000}' ? 3 : 1;
    assert.equal(JSON.parse(storage.getItem("korvi.scope.bounce")).n, expected, record);
  }
});

test("without usable session storage the count travels in the address", () => {
  for (const storage of [brokenStorage, "throws"]) {
    assert.deepEqual(load({ href: LAUNCHER, storage }).replaced, [START + "&kvb=1"]);
    assert.deepEqual(load({ href: LAUNCHER + "?kvb=1", storage }).replaced, [START + "&kvb=2"]);
    assert.deepEqual(load({ href: LAUNCHER + "?kvb=2", storage }).replaced, []);
    assert.deepEqual(load({ href: LAUNCHER + "?a=b&kvb=7", storage }).replaced, []);
    assert.deepEqual(load({ href: LAUNCHER + "?xkvb=5", storage }).replaced, [START + "&kvb=1"]);
  }
  // A stored record that is not JSON falls back the same way.
  const garbled = new MemoryStorage();
  garbled.setItem("korvi.scope.bounce", "{not json");
  assert.deepEqual(load({ href: LAUNCHER + "?kvb=1", storage: garbled }).replaced, [START + "&kvb=2"]);

  // The panel's own counter value is replaced, not repeated.
  const counted = "https://www.korvi.ir/app/lantel?kvb=1";
  assert.deepEqual(load({ href: LAUNCHER + "?kvb=1", storage: brokenStorage, panel: counted }).replaced, [
    "https://www.korvi.ir/app/lantel?kvb=2",
  ]);
});

test("the guard runs only in the top frame of a page with a panel address, once per document", () => {
  assert.deepEqual(load({ href: LAUNCHER, top: false }).replaced, []);
  for (const panel of [null, "", 42]) {
    const { window, replaced } = load({ href: LAUNCHER, panel });
    assert.deepEqual(replaced, []);
    assert.equal(typeof window.__kvScopeTarget, "function");
  }
  const again = load({ href: LAUNCHER, prepare: (window) => (window.__KV_SCOPE_GUARD__ = true) });
  assert.deepEqual(again.replaced, []);
  assert.equal(again.window.__kvScopeTarget, undefined);

  const first = load({ href: LAUNCHER });
  assert.equal(first.window.__KV_SCOPE_GUARD__, true);
  vm.runInContext(pageScript, first.window);
  assert.deepEqual(first.replaced, [START]);
});

test("a location that refuses to be replaced leaves the page as it is", () => {
  const { replaced } = load({
    href: LAUNCHER,
    storage: brokenStorage,
    prepare: (window) => {
      window.location.replace = () => {
        throw new Error("blocked");
      };
    },
  });
  assert.deepEqual(replaced, []);
});
