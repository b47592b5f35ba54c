// The desktop speech bridge, run in a fake window with a fake page API.
import { test } from "node:test";
import assert from "node:assert/strict";
import vm from "node:vm";
import { DOMAIN, API, bridgeText as filledBridgeText, builtPageScriptText } from "./bridge_source.mjs";

const bridgeText = filledBridgeText("desktop_bridge.js");

const PAGE_ORIGIN = "https://www.korvi.ir";

// Lets every pending promise callback run.
const settle = () => new Promise((resolve) => setImmediate(resolve));

// A controllable answer: resolve or reject it later.
function deferred() {
  let resolve, reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// A plain copy in this realm, as the page API's JSON transport and window messages see it.
const copy = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

// A fake top window. `answers` maps command names to what the page API's invoke answers
// (a value, a promise, or a function of the arguments); pageApi false leaves it out.
function makePage({ answers = {}, pageApi = true, origin = PAGE_ORIGIN, text = bridgeText } = {}) {
  const listeners = [];
  const posted = [];
  const calls = [];
  const window = {
    location: { origin, href: origin + "/app/lantel", pathname: "/app/lantel", search: "", hash: "" },
    addEventListener(type, listener) {
      if (type === "message") listeners.push(listener);
    },
    postMessage(data, targetOrigin) {
      posted.push({ to: "page", data: copy(data), targetOrigin });
    },
    URL,
  };
  window.window = window;
  if (pageApi) {
    window[API] = {
      invoke(command, args) {
        calls.push([command, copy(args)]);
        const answer = answers[command];
        if (typeof answer === "function") return answer(args);
        if (answer && typeof answer.then === "function") return answer;
        return Promise.resolve(answer === undefined ? null : answer);
      },
    };
  }
  const context = vm.createContext(window);
  vm.runInContext(text, context);

  // Delivers a window message from a frame of `from` (its own window records pongs).
  function send(data, from = PAGE_ORIGIN, { withSource = true } = {}) {
    const source = withSource
      ? { postMessage: (message, targetOrigin) => posted.push({ to: from, data: copy(message), targetOrigin }) }
      : null;
    for (const listener of listeners) listener({ data, origin: from, source });
  }
  const commands = () => calls.map(([command]) => command);
  return { window, listeners, posted, calls, commands, send };
}

test("marks the page and installs one listener even when run twice", () => {
  const page = makePage();
  assert.equal(page.window.__KORVI_DESKTOP_BRIDGE_INSTALLED__, true);
  assert.equal(page.window.__KORVI_DESKTOP__, true);
  vm.runInContext(bridgeText, page.window);
  assert.equal(page.listeners.length, 1);
});

test("without the page API the page is still marked and pings go unanswered", async () => {
  const page = makePage({ pageApi: false });
  assert.equal(page.window.__KORVI_DESKTOP__, true);
  page.send({ type: "korvi.tts.ping" });
  page.send({ type: "korvi.tts.speak", text: "hello" });
  await settle();
  assert.deepEqual(page.posted, []);
});

test("availability is asked once per page and answers every ping", async () => {
  const page = makePage({ answers: { tts_available: true } });
  for (let i = 0; i < 3; i++) {
    page.send({ type: "korvi.tts.ping" }, "https://sub.korvi.ir");
    await settle();
  }
  page.send({ type: "korvi.tts.speak", text: "salam" });
  await settle();
  assert.deepEqual(page.commands(), ["tts_available", "tts_speak"]);
  assert.deepEqual(page.calls[0][1], {});
  assert.deepEqual(
    page.posted,
    Array(3).fill({ to: "https://sub.korvi.ir", data: { type: "korvi.tts.pong" }, targetOrigin: "https://sub.korvi.ir" })
  );
});

test("an unavailable, failing or throwing availability question means no speech", async () => {
  const cases = [
    { tts_available: false },
    { tts_available: () => Promise.reject("no") },
    {
      tts_available: () => {
        throw new Error("broken page API");
      },
    },
    { tts_available: 0 },
  ];
  for (const answers of cases) {
    const page = makePage({ answers });
    page.send({ type: "korvi.tts.ping" });
    page.send({ type: "korvi.tts.speak", text: "hello" });
    await settle();
    page.send({ type: "korvi.tts.stop" });
    await settle();
    assert.deepEqual(page.commands(), ["tts_available"]);
    assert.deepEqual(page.posted, []);
  }
});

test("requests that arrive while the first answer is pending wait for it, in order", async () => {
  const answer = deferred();
  const page = makePage({ answers: { tts_available: answer.promise } });
  page.send({ type: "korvi.tts.ping" });
  page.send({ type: "korvi.tts.speak", text: "first" });
  page.send({ type: "korvi.tts.stop" });
  page.send({ type: "korvi.tts.speak", text: "second" });
  await settle();
  assert.deepEqual(page.commands(), ["tts_available"]);
  assert.deepEqual(page.posted, []);

  answer.resolve(true);
  await settle();
  assert.deepEqual(page.commands(), ["tts_available", "tts_speak", "tts_stop", "tts_speak"]);
  assert.deepEqual(page.calls[1][1], { text: "first", lang: "fa-IR", rate: 1 });
  assert.deepEqual(page.calls[3][1].text, "second");
  assert.equal(page.posted.length, 1);
});

test("stop asks nothing and does nothing before availability is known", async () => {
  const page = makePage({ answers: { tts_available: true } });
  page.send({ type: "korvi.tts.stop" });
  await settle();
  assert.deepEqual(page.commands(), []);

  page.send({ type: "korvi.tts.ping" });
  await settle();
  page.send({ type: "korvi.tts.stop" });
  await settle();
  assert.deepEqual(page.commands(), ["tts_available", "tts_stop"]);
  assert.deepEqual(page.calls[1][1], {});
});

test("only the page's own origin, the platform's domain and this machine are trusted", async () => {
  const origins = [
    [PAGE_ORIGIN, true],
    ["https://sub.korvi.ir", true],
    ["https://a.b.korvi.ir", true],
    ["https://korvi.ir", true],
    ["http://korvi.ir:8080", true], // only the host name counts
    ["http://localhost:3000", true],
    ["http://127.0.0.1", true],
    ["https://evilkorvi.ir", false],
    ["https://korvi.ir.other.test", false],
    ["https://other.test", false],
    ["https://127.0.0.2", false],
    ["null", false],
    ["not an address", false],
    ["", false],
  ];
  for (const [origin, trusted] of origins) {
    const page = makePage({ answers: { tts_available: true } });
    page.send({ type: "korvi.tts.speak", text: "hello" }, origin);
    page.send({ type: "korvi.tts.ping" }, origin);
    await settle();
    assert.deepEqual(page.commands(), trusted ? ["tts_available", "tts_speak"] : [], origin);
    assert.equal(page.posted.length, trusted ? 1 : 0, origin);
  }
});

test("speak takes its text, language and rate by the page's rules", async () => {
  const long = "x".repeat(395) + "      " + "y".repeat(99);
  const cases = [
    [{ text: "  hello  " }, { text: "hello", lang: "fa-IR", rate: 1 }],
    [{ text: "hi", lang: "en-US", rate: 1.5 }, { text: "hi", lang: "en-US", rate: 1.5 }],
    [{ text: "hi", lang: "", rate: 2 }, { text: "hi", lang: "", rate: 2 }],
    [{ text: "hi", lang: 7, rate: 0.01 }, { text: "hi", lang: "fa-IR", rate: 0.01 }],
    [{ text: "hi", rate: 3 }, { text: "hi", lang: "fa-IR", rate: 1 }],
    [{ text: "hi", rate: 0 }, { text: "hi", lang: "fa-IR", rate: 1 }],
    [{ text: "hi", rate: -1 }, { text: "hi", lang: "fa-IR", rate: 1 }],
    [{ text: "hi", rate: "1.5" }, { text: "hi", lang: "fa-IR", rate: 1 }],
    [{ text: "hi", rate: NaN }, { text: "hi", lang: "fa-IR", rate: 1 }],
    // 500 characters are cut to 400 before trimming.
    [{ text: "a".repeat(500) }, { text: "a".repeat(400), lang: "fa-IR", rate: 1 }],
    [{ text: long }, { text: "x".repeat(395), lang: "fa-IR", rate: 1 }],
    // The cut never leaves half of a surrogate pair.
    [{ text: "a".repeat(399) + "\u{1F600}" + "b" }, { text: "a".repeat(399), lang: "fa-IR", rate: 1 }],
    [{ text: "\u0633".repeat(450) }, { text: "\u0633".repeat(400), lang: "fa-IR", rate: 1 }],
  ];
  for (const [message, args] of cases) {
    const page = makePage({ answers: { tts_available: true } });
    page.send({ type: "korvi.tts.speak", ...message });
    await settle();
    assert.deepEqual(page.calls.at(-1), ["tts_speak", args], JSON.stringify(message));
  }
});

test("speak without usable text asks nothing", async () => {
  for (const text of [undefined, 42, "", "   \n\t", " ".repeat(400) + "words after the cut"]) {
    const page = makePage({ answers: { tts_available: true } });
    page.send({ type: "korvi.tts.speak", text });
    await settle();
    assert.deepEqual(page.commands(), [], String(text));
  }
});

test("other messages are ignored", async () => {
  const page = makePage({ answers: { tts_available: true } });
  const ignored = [null, "korvi.tts.ping", 42, {}, { type: 5 }, { type: "korvi.tts.other" }, { type: "korvi.tts.pong" }, { type: "x.korvi.tts.ping" }, { type: "KORVI.TTS.PING" }];
  for (const data of ignored) page.send(data);
  await settle();
  assert.deepEqual(page.commands(), []);
  assert.deepEqual(page.posted, []);
});

test("the pong goes to the sender with its origin, or to the page itself", async () => {
  const page = makePage({ answers: { tts_available: true } });
  page.send({ type: "korvi.tts.ping" }, "http://localhost:3000", { withSource: false });
  await settle();
  assert.deepEqual(page.posted, [{ to: "page", data: { type: "korvi.tts.pong" }, targetOrigin: "http://localhost:3000" }]);

  // A page whose own origin is opaque answers an opaque sender with "*".
  const opaque = makePage({ answers: { tts_available: true }, origin: "null" });
  opaque.send({ type: "korvi.tts.ping" }, "null");
  await settle();
  assert.deepEqual(opaque.posted, [{ to: "null", data: { type: "korvi.tts.pong" }, targetOrigin: "*" }]);
});

test("a failing speech command or a throwing sender does not stop the bridge", async () => {
  const page = makePage({ answers: { tts_available: true, tts_speak: () => Promise.reject("no tts backend") } });
  const throwing = {
    postMessage() {
      throw new Error("gone");
    },
  };
  for (const listener of page.listeners) listener({ data: { type: "korvi.tts.ping" }, origin: PAGE_ORIGIN, source: throwing });
  page.send({ type: "korvi.tts.speak", text: "one" });
  await settle();
  page.send({ type: "korvi.tts.speak", text: "two" });
  page.send({ type: "korvi.tts.ping" });
  await settle();
  assert.deepEqual(page.commands(), ["tts_available", "tts_speak", "tts_speak"]);
  assert.equal(page.posted.length, 1);
});

// The page-script text as the build embeds it: the build settings are filled in and the
// bridge answers from its place in the whole text.
// The bridge must call the page API under the framework's own global name.
test("the built page-script text carries the bridge with the platform domain", async () => {
  const text = builtPageScriptText();
  assert.ok(!text.includes("@KORVI_PLATFORM_DOMAIN@") && !text.includes("@KORVI_PAGE_API@"));
  const page = makePage({ answers: { tts_available: true }, text });
  assert.equal(page.window.__KORVI_DESKTOP__, true);
  page.send({ type: "korvi.tts.ping" }, "https://sub.korvi.ir");
  page.send({ type: "korvi.tts.ping" }, "https://other.test");
  await settle();
  assert.deepEqual(page.posted.map((p) => p.to), ["https://sub.korvi.ir"]);
});
