// The installer bridge, run in a fake catalogue window with a fake page API that stages
// chunks like the shell does, and a fetch that answers real Response objects.
import { test } from "node:test";
import assert from "node:assert/strict";
import vm from "node:vm";
import { DOMAIN, API, bridgeText as filledBridgeText, builtPageScriptText } from "./bridge_source.mjs";

const bridgeText = filledBridgeText("installer_bridge.js");

const ORIGIN = `https://www.${DOMAIN}`;
const CATALOGUE = `${ORIGIN}/app/dorvan-desktop`;
const MiB = 1 << 20;

// Lets every pending promise callback and stream step run.
async function settle(rounds = 20) {
  for (let i = 0; i < rounds; i++) await new Promise((resolve) => setImmediate(resolve));
}

function deferred() {
  let resolve, reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function bytesOf(size, seed = 1) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + seed) & 0xff;
  return bytes;
}

// A download body: `pieces` are handed out one per read. With `manual`, each read waits
// until the test calls next(); an abort of `signal` errors the stream as fetch does.
function bodyStream(pieces, { manual = false, signal } = {}) {
  let index = 0;
  let controllerRef;
  const gates = [];
  const stream = new ReadableStream(
    {
      start(controller) {
        controllerRef = controller;
        signal?.addEventListener("abort", () => controller.error(signal.reason));
      },
      async pull(controller) {
        if (manual) {
          const gate = deferred();
          gates.push(gate);
          await gate.promise;
        }
        if (signal?.aborted) return;
        if (index < pieces.length) controller.enqueue(pieces[index++]);
        else controller.close();
      },
    },
    { highWaterMark: 0 }
  );
  return {
    stream,
    next: () => gates.shift()?.resolve(),
    pending: () => gates.length,
    controller: () => controllerRef,
  };
}

// A fake catalogue window. `shell` overrides command answers: a function of the arguments
// answering a value or a promise (throwing rejects). By default the page API stages like
// the shell: begin starts a file, chunk appends decoded base64, install answers exit 0.
function makePage({
  href = CATALOGUE,
  pageApi = true,
  shell = {},
  downloads = {},
  abortSupport = true,
} = {}) {
  const url = new URL(href);
  const listeners = [];
  const posted = [];
  const calls = [];
  const fetches = [];
  const staged = { name: null, total: null, chunks: [] };
  let clock = 1_000_000;

  const defaults = {
    korvi_dorvan_begin: (args) => {
      staged.name = args.filename;
      staged.total = args.total;
      staged.chunks = [];
      return `/tmp/korvi-dorvan/${args.filename}`;
    },
    korvi_dorvan_chunk: (args) => {
      staged.chunks.push(Buffer.from(args.data, "base64"));
      return staged.chunks.reduce((sum, chunk) => sum + chunk.length, 0);
    },
    korvi_dorvan_install: () => ({ exit: 0, path: `/home/u/Applications/${staged.name}` }),
    korvi_dorvan_cancel: () => null,
    korvi_dorvan_installed: () => [],
    korvi_dorvan_launch: () => null,
  };

  const window = {
    location: { href: url.href, pathname: url.pathname, origin: url.origin },
    addEventListener(type, listener) {
      if (type === "message") listeners.push(listener);
    },
    postMessage(data, targetOrigin) {
      posted.push({ data: structuredClone(data), targetOrigin });
    },
    btoa: (text) => Buffer.from(text, "latin1").toString("base64"),
    URL,
    Date: { now: () => clock },
    fetch(address, options) {
      fetches.push({ address, options });
      const answer = downloads[address];
      if (!answer) return Promise.resolve(new Response(null, { status: 404 }));
      if (typeof answer === "function") return answer(options);
      const body = bodyStream(answer.pieces ?? [], { signal: options.signal });
      return Promise.resolve(
        new Response(answer.status === 204 ? null : body.stream, {
          status: answer.status ?? 200,
          headers: answer.headers ?? {},
        })
      );
    },
  };
  if (abortSupport) window.AbortController = AbortController;
  window.window = window;
  if (pageApi) {
    window[API] = {
      invoke(command, args) {
        calls.push([command, structuredClone(args)]);
        const handler = shell[command] ?? defaults[command];
        try {
          return Promise.resolve(handler ? handler(args) : null);
        } catch (error) {
          return Promise.reject(error);
        }
      },
    };
  }
  const context = vm.createContext(window);
  vm.runInContext(bridgeText, context);
  // The page's own window as its scripts see it (the context's global), the source of the
  // messages the page posts to itself.
  const self = vm.runInContext("globalThis", context);

  function send(data, { source = self } = {}) {
    for (const listener of listeners) listener({ data, source, origin: url.origin });
  }
  const replies = () => posted.map((p) => p.data);
  const states = (key) =>
    replies()
      .filter((r) => r.op === "state" && r.key === key)
      .map((r) => r.state);
  const lastState = (key) => replies().filter((r) => r.op === "state" && r.key === key).at(-1);
  const commands = () => calls.map(([command]) => command);
  const stagedBytes = () => Buffer.concat(staged.chunks);
  return {
    window,
    listeners,
    posted,
    replies,
    states,
    lastState,
    calls,
    commands,
    fetches,
    staged,
    stagedBytes,
    send,
    advance: (ms) => (clock += ms),
  };
}

const install = (key, url, extra = {}) => ({ korviDorvan: 1, op: "install", key, url, ...extra });

test("runs only on the catalogue page and only with a page API", () => {
  const cases = [
    [CATALOGUE, true, true],
    [`${CATALOGUE}/apps/12?x=1`, true, true],
    [`${CATALOGUE}x`, true, false],
    [`${ORIGIN}/app/lantel`, true, false],
    [`${ORIGIN}/app/Dorvan-desktop`, true, false],
    [CATALOGUE, false, false],
  ];
  for (const [href, pageApi, runs] of cases) {
    const page = makePage({ href, pageApi });
    assert.equal(page.listeners.length, runs ? 1 : 0, href);
    assert.deepEqual(page.replies(), runs ? [{ korviDorvanReply: 1, op: "hello", ok: true }] : [], href);
  }
});

test("replies go to the page's own origin with the reply marker first", async () => {
  const page = makePage();
  page.send({ korviDorvan: 1, op: "hello" });
  await settle();
  assert.equal(page.posted.length, 2);
  for (const { data, targetOrigin } of page.posted) {
    assert.equal(targetOrigin, ORIGIN);
    assert.deepEqual(Object.keys(data), ["korviDorvanReply", "op", "ok"]);
  }
});

test("ignores messages from other windows, without the marker, or with unknown ops", async () => {
  const page = makePage();
  const before = page.posted.length;
  page.send({ korviDorvan: 1, op: "hello" }, { source: {} });
  page.send({ korviDorvan: 1, op: "hello" }, { source: null });
  page.send({ korviDorvan: "1", op: "hello" });
  page.send({ korviDorvan: true, op: "hello" });
  page.send("korviDorvan");
  page.send(null);
  page.send({ korviDorvan: 1, op: "uninstall", key: "a" });
  await settle();
  assert.equal(page.posted.length, before);
  assert.deepEqual(page.calls, []);
});

test("installed answers the shell's list, or an empty list on an empty answer or failure", async () => {
  const apps = [{ key: "Chat.AppImage", location: "/h/Applications/Chat.AppImage", name: "Chat", version: "" }];
  const cases = [
    [() => apps, apps],
    [() => null, []],
    [() => Promise.reject("worker failed"), []],
  ];
  for (const [answer, expected] of cases) {
    const page = makePage({ shell: { korvi_dorvan_installed: answer } });
    page.send({ korviDorvan: 1, op: "installed", id: 7 });
    await settle();
    assert.deepEqual(page.calls, [["korvi_dorvan_installed", {}]]);
    assert.deepEqual(page.replies().at(-1), { korviDorvanReply: 1, op: "installed", id: 7, apps: expected });
  }
});

test("launch passes the path as text and reports a failure's text", async () => {
  const cases = [
    [{ path: "/h/Applications/Korvi.AppImage" }, () => null, "/h/Applications/Korvi.AppImage", undefined],
    [{}, () => null, "", undefined],
    [{ path: 12 }, () => null, "12", undefined],
    [{ path: "/usr/bin/xterm" }, () => Promise.reject("not a Korvi program"), "/usr/bin/xterm", "not a Korvi program"],
  ];
  for (const [fields, answer, sentPath, error] of cases) {
    const page = makePage({ shell: { korvi_dorvan_launch: answer } });
    page.send({ korviDorvan: 1, op: "launch", id: "L", ...fields });
    await settle();
    assert.deepEqual(page.calls, [["korvi_dorvan_launch", { path: sentPath }]]);
    const expected = { korviDorvanReply: 1, op: "launched", id: "L" };
    if (error !== undefined) expected.error = error;
    assert.deepEqual(page.replies().at(-1), expected);
  }
});

test("a page API without an invoke function answers 'no shell'", async () => {
  const page = makePage();
  page.window[API] = {}; // the object exists, but there is nothing to call
  page.send({ korviDorvan: 1, op: "launch", id: 1, path: "/x/korvi" });
  page.send({ korviDorvan: 1, op: "installed", id: 2 });
  await settle();
  assert.deepEqual(page.replies().slice(-2), [
    { korviDorvanReply: 1, op: "launched", id: 1, error: "no shell" },
    { korviDorvanReply: 1, op: "installed", id: 2, apps: [] },
  ]);
});

test("a 5 MiB download reaches the shell in three chunks and is installed", async () => {
  const download = bytesOf(5 * MiB + 123);
  const pieces = [];
  for (let at = 0; at < download.length; at += 100_000) pieces.push(download.subarray(at, at + 100_000));
  const url = `https://cdn.${DOMAIN}/files/Chat-1.2.AppImage?token=abc`;
  const page = makePage({
    downloads: { [url]: { pieces, headers: { "Content-Length": String(download.length) } } },
  });
  page.send(install("chat", url, { size: download.length, kind: "appimage" }));
  await settle(400);

  assert.deepEqual(page.states("chat"), ["downloading", "verifying", "installing", "installed"]);
  assert.deepEqual(page.lastState("chat"), {
    korviDorvanReply: 1,
    op: "state",
    key: "chat",
    state: "installed",
    path: "/home/u/Applications/Chat-1.2.AppImage",
  });
  assert.equal(page.fetches[0].options.credentials, "include");
  assert.ok(page.fetches[0].options.signal);

  const chunkSizes = page.staged.chunks.map((c) => c.length);
  assert.equal(chunkSizes.length, 3);
  for (const size of chunkSizes.slice(0, 2)) {
    assert.ok(size >= 2 * MiB && size < 2 * MiB + 100_000, String(size));
  }
  assert.ok(page.stagedBytes().equals(Buffer.from(download)));

  assert.deepEqual(page.calls[0], ["korvi_dorvan_begin", { filename: "Chat-1.2.AppImage", total: download.length }]);
  assert.deepEqual(page.calls.at(-1), ["korvi_dorvan_install", { kind: "appimage" }]);
  assert.ok(!page.commands().includes("korvi_dorvan_cancel"));
  const progress = page.replies().filter((r) => r.op === "progress");
  assert.deepEqual(progress.at(-1), {
    korviDorvanReply: 1,
    op: "progress",
    key: "chat",
    received: download.length,
    total: download.length,
    rate: 0,
  });
});

test("addresses must be https on the platform's domain, resolved against the page", async () => {
  const cases = [
    ["apps/Tool.AppImage", `${ORIGIN}/app/apps/Tool.AppImage`, true],
    ["/files/Tool.AppImage", `${ORIGIN}/files/Tool.AppImage`, true],
    [`https://${DOMAIN}/Tool.AppImage`, `https://${DOMAIN}/Tool.AppImage`, true],
    [`https://A.b-c.${DOMAIN.toUpperCase()}/Tool.AppImage`, `https://a.b-c.${DOMAIN}/Tool.AppImage`, true],
    [`https://www.${DOMAIN}:443/Tool.AppImage`, `https://www.${DOMAIN}/Tool.AppImage`, true],
    [`https://www.${DOMAIN}:8443/Tool.AppImage`, null, false],
    [`http://www.${DOMAIN}/Tool.AppImage`, null, false],
    [`https://user@www.${DOMAIN}/Tool.AppImage`, null, false],
    [`https://evil.test/${DOMAIN}/Tool.AppImage`, null, false],
    [`https://www.${DOMAIN}.evil.test/Tool.AppImage`, null, false],
    [`https://evil${DOMAIN}/Tool.AppImage`, null, false],
    ["", `${ORIGIN}/app/dorvan-desktop`, true], // the page itself
    [undefined, `${ORIGIN}/app/dorvan-desktop`, true],
    ["https://", null, false], // cannot be resolved: tested as given
  ];
  for (const [given, fetched, accepted] of cases) {
    const page = makePage({ href: `${ORIGIN}/app/dorvan-desktop` });
    page.send(install("k", given));
    await settle();
    if (accepted) {
      assert.equal(page.fetches[0]?.address, fetched, String(given));
    } else {
      assert.deepEqual(page.replies().at(-1), {
        korviDorvanReply: 1,
        op: "state",
        key: "k",
        state: "failed",
        reason: "not a Korvi address",
      }, String(given));
      assert.equal(page.fetches.length, 0);
      assert.deepEqual(page.calls, [], "no job, so no cancel either");
    }
  }
});

test("with neither Content-Length nor size the total is unknown until the end", async () => {
  const url = `${ORIGIN}/files/Tool.AppImage`;
  const page = makePage({ downloads: { [url]: { pieces: [bytesOf(300), bytesOf(200)] } } });
  // Progress replies are due at every read: the clock moves 600 ms per read.
  const realRead = ReadableStreamDefaultReader.prototype.read;
  ReadableStreamDefaultReader.prototype.read = function () {
    page.advance(600);
    return realRead.call(this);
  };
  try {
    page.send(install("t", url));
    await settle(50);
  } finally {
    ReadableStreamDefaultReader.prototype.read = realRead;
  }
  assert.deepEqual(page.calls[0], ["korvi_dorvan_begin", { filename: "Tool.AppImage", total: null }]);
  const progress = page.replies().filter((r) => r.op === "progress");
  assert.deepEqual(
    progress.map((p) => [p.received, p.total]),
    [
      [300, 0],
      [500, 0],
      [500, 500],
    ]
  );
  assert.equal(page.lastState("t").state, "installed");
});

test("download failures end the job as failed and discard the staged file", async () => {
  const url = `${ORIGIN}/files/Tool.AppImage`;
  const cases = [
    ["status 404", { [url]: undefined }, {}, "download 404"],
    ["no body", { [url]: { status: 204 } }, {}, "download 204"],
    ["network error", { [url]: () => Promise.reject(new TypeError("Load failed")) }, {}, "Load failed"],
    ["begin refused", { [url]: { pieces: [bytesOf(10)] } }, { korvi_dorvan_begin: () => Promise.reject("bad installer name") }, "bad installer name"],
    ["chunk refused", { [url]: { pieces: [bytesOf(10)] } }, { korvi_dorvan_chunk: () => Promise.reject("No space left on device (os error 28)") }, "No space left on device (os error 28)"],
    ["install refused", { [url]: { pieces: [bytesOf(10)] } }, { korvi_dorvan_install: () => Promise.reject("unknown package kind") }, "unknown package kind"],
  ];
  for (const [what, downloads, shell, reason] of cases) {
    const page = makePage({ downloads, shell });
    page.send(install("t", url));
    await settle(50);
    assert.deepEqual(page.lastState("t"), { korviDorvanReply: 1, op: "state", key: "t", state: "failed", reason }, what);
    assert.equal(page.commands().at(-1), "korvi_dorvan_cancel", what);
    assert.equal(page.commands().filter((c) => c === "korvi_dorvan_cancel").length, 1, what);
  }
});

test("the received size may differ from the catalogue's by at most 4096 bytes", async () => {
  const url = `${ORIGIN}/files/Tool.AppImage`;
  const cases = [
    [10_000, 10_000, "installed"],
    [10_000 - 4096, 10_000, "installed"],
    [10_000 + 4096, 10_000, "installed"],
    [10_000 - 5000, 10_000, "failed"],
    [10_000 + 4097, 10_000, "failed"],
    [123, undefined, "installed"],
    [123, 0, "installed"],
  ];
  for (const [length, size, outcome] of cases) {
    const page = makePage({ downloads: { [url]: { pieces: [bytesOf(length)] } } });
    page.send(install("t", url, size === undefined ? {} : { size }));
    await settle(50);
    // Without Content-Length, begin announces the catalogue's size.
    assert.equal(page.calls[0][1].total, size ? size : null);
    if (outcome === "installed") {
      assert.deepEqual(page.states("t"), ["downloading", "verifying", "installing", "installed"], `${length}/${size}`);
    } else {
      assert.deepEqual(page.states("t"), ["downloading", "verifying", "failed"], `${length}/${size}`);
      assert.equal(page.lastState("t").reason, "size differs from the catalogue");
      assert.ok(!page.commands().includes("korvi_dorvan_install"));
      assert.equal(page.commands().at(-1), "korvi_dorvan_cancel");
    }
  }
});

test("the staged file name comes from the address's last segment, percent-decoded", async () => {
  const cases = [
    [`${ORIGIN}/files/`, "setup-7", "setup-7.exe"],
    [`${ORIGIN}/files/?name=x.deb`, "k", "k.exe"],
    [`${ORIGIN}/files/My%20Setup%20(2).exe?v=1/2`, "k", "My Setup (2).exe"],
    [`${ORIGIN}/files/%D8%A8%D8%A7%D8%B2%DB%8C.deb`, "k", "بازی.deb"],
    [`${ORIGIN}/a%2Fb.deb`, "k", "a/b.deb"],
  ];
  for (const [url, key, filename] of cases) {
    const page = makePage({ downloads: { [url]: { pieces: [bytesOf(4)] } } });
    page.send(install(key, url));
    await settle(50);
    assert.deepEqual(page.calls[0], ["korvi_dorvan_begin", { filename, total: null }], url);
  }
});

test("a malformed percent-escape fails the job with the decoder's message and forgets it", async () => {
  const url = `${ORIGIN}/files/bad%E0%A4%A.exe`;
  const page = makePage({ downloads: { [url]: { pieces: [bytesOf(4)] } } });
  page.send(install("bad", url));
  await settle();
  let message;
  try {
    decodeURIComponent("bad%E0%A4%A.exe");
  } catch (error) {
    message = error.message;
  }
  assert.deepEqual(page.replies().at(-1), { korviDorvanReply: 1, op: "state", key: "bad", state: "failed", reason: message });
  assert.deepEqual(page.states("bad"), ["failed"]);
  assert.equal(page.fetches.length, 0);
  assert.deepEqual(page.calls, []);
  // It left the job table: a cancel finds nothing and changes nothing.
  page.send({ korviDorvan: 1, op: "cancel", key: "bad" });
  await settle();
  assert.deepEqual(page.states("bad"), ["failed"]);
});

test("an install that answers another exit fails without discarding anything", async () => {
  const url = `${ORIGIN}/files/tool.deb`;
  const cases = [
    [() => ({ exit: 100 }), "installer exit 100"],
    [() => ({ exit: -1 }), "installer exit -1"],
    [() => null, "installer exit ?"],
    [() => ({}), "installer exit ?"],
  ];
  for (const [answer, reason] of cases) {
    const page = makePage({ downloads: { [url]: { pieces: [bytesOf(8)] } }, shell: { korvi_dorvan_install: answer } });
    page.send(install("d", url, { kind: "" }));
    await settle(50);
    assert.deepEqual(page.lastState("d"), { korviDorvanReply: 1, op: "state", key: "d", state: "failed", reason });
    assert.deepEqual(page.calls.at(-1), ["korvi_dorvan_install", { kind: null }]);
    assert.ok(!page.commands().includes("korvi_dorvan_cancel"));
  }
  // An installed answer without a path reports an empty one.
  const page = makePage({ downloads: { [url]: { pieces: [bytesOf(8)] } }, shell: { korvi_dorvan_install: () => ({ exit: 0 }) } });
  page.send(install("d", url));
  await settle(50);
  assert.deepEqual(page.lastState("d"), { korviDorvanReply: 1, op: "state", key: "d", state: "installed", path: "" });
});

test("cancel during the download aborts it and ends the job as cancelled", async () => {
  for (const abortSupport of [true, false]) {
    const url = `${ORIGIN}/files/Tool.AppImage`;
    let body;
    const page = makePage({
      abortSupport,
      downloads: {
        [url]: (options) => {
          body = bodyStream([bytesOf(100), bytesOf(100), bytesOf(100)], { manual: true, signal: options.signal });
          return Promise.resolve(new Response(body.stream, { status: 200 }));
        },
      },
    });
    page.send(install("c", url));
    await settle();
    body.next(); // first piece
    await settle();
    page.send({ korviDorvan: 1, op: "cancel", key: "c" });
    page.send({ korviDorvan: 1, op: "cancel", key: "unknown" });
    await settle();
    body.next(); // without abort support the flag stops the job after this read
    await settle();

    const last = page.lastState("c");
    assert.equal(last.state, "cancelled", `abort support ${abortSupport}`);
    if (abortSupport) {
      assert.equal(page.fetches[0].options.signal.aborted, true);
      assert.equal(last.reason, page.fetches[0].options.signal.reason.message);
    } else {
      assert.equal(page.fetches[0].options.signal, undefined);
      assert.equal(last.reason, "cancelled");
    }
    assert.equal(page.commands().at(-1), "korvi_dorvan_cancel");
    assert.ok(!page.commands().includes("korvi_dorvan_install"));
  }
});

test("cancel while installing only decides the state of a failure", async () => {
  const url = `${ORIGIN}/files/tool.deb`;
  for (const [settleInstall, expected] of [
    [(d) => d.resolve({ exit: 0, path: "/p" }), "installed"],
    [(d) => d.resolve({ exit: 1 }), "failed"],
    [(d) => d.reject("pkexec gone"), "cancelled"],
  ]) {
    const pending = deferred();
    const page = makePage({ downloads: { [url]: { pieces: [bytesOf(8)] } }, shell: { korvi_dorvan_install: () => pending.promise } });
    page.send(install("i", url));
    await settle(50);
    assert.equal(page.lastState("i").state, "installing");
    page.send({ korviDorvan: 1, op: "cancel", key: "i" });
    settleInstall(pending);
    await settle();
    assert.equal(page.lastState("i").state, expected);
    assert.equal(page.commands().includes("korvi_dorvan_cancel"), expected === "cancelled");
  }
});

test("progress is reported at most every 500 ms with the rate since the last report", async () => {
  const url = `${ORIGIN}/files/Tool.AppImage`;
  let body;
  const page = makePage({
    downloads: {
      [url]: (options) => {
        body = bodyStream([bytesOf(1000), bytesOf(1000), bytesOf(1000), bytesOf(1000)], { manual: true, signal: options.signal });
        return Promise.resolve(new Response(body.stream, { status: 200, headers: { "Content-Length": "4000" } }));
      },
    },
  });
  page.send(install("p", url));
  await settle();
  const steps = [200, 300, 499, 1]; // ms before each piece arrives
  for (const ms of steps) {
    page.advance(ms);
    body.next();
    await settle();
  }
  body.next(); // end of stream
  await settle(50);
  const progress = page.replies().filter((r) => r.op === "progress");
  assert.deepEqual(progress, [
    { korviDorvanReply: 1, op: "progress", key: "p", received: 2000, total: 4000, rate: 4000 },
    { korviDorvanReply: 1, op: "progress", key: "p", received: 4000, total: 4000, rate: 4000 },
    { korviDorvanReply: 1, op: "progress", key: "p", received: 4000, total: 4000, rate: 0 },
  ]);
  assert.equal(page.lastState("p").state, "installed");
});

test("the first progress interval runs from the response's arrival, not from the begin answer", async () => {
  const url = `${ORIGIN}/files/Tool.AppImage`;
  const begin = deferred();
  let body;
  const page = makePage({
    shell: { korvi_dorvan_begin: () => begin.promise },
    downloads: {
      [url]: (options) => {
        body = bodyStream([bytesOf(1000)], { manual: true, signal: options.signal });
        return Promise.resolve(new Response(body.stream, { status: 200, headers: { "Content-Length": "1000" } }));
      },
    },
  });
  page.send(install("r", url));
  await settle();
  page.advance(400); // the shell takes its time to answer the begin
  begin.resolve("/tmp/korvi-dorvan/Tool.AppImage");
  await settle();
  page.advance(100);
  body.next();
  await settle();
  body.next(); // end of stream
  await settle(50);
  const progress = page.replies().filter((r) => r.op === "progress");
  assert.deepEqual(progress, [
    { korviDorvanReply: 1, op: "progress", key: "r", received: 1000, total: 1000, rate: 2000 },
    { korviDorvanReply: 1, op: "progress", key: "r", received: 1000, total: 1000, rate: 0 },
  ]);
});

test("the base64 text of a large block matches the bytes exactly", async () => {
  // More than one 0x8000 slice, with every byte value, so slice borders are crossed.
  const download = new Uint8Array(3 * 0x8000 + 17);
  for (let i = 0; i < download.length; i++) download[i] = (i * 7) & 0xff;
  const url = `${ORIGIN}/files/Tool.AppImage`;
  const page = makePage({ downloads: { [url]: { pieces: [download] } } });
  page.send(install("b", url));
  await settle(50);
  const chunk = page.calls.find(([c]) => c === "korvi_dorvan_chunk")[1].data;
  assert.equal(chunk, Buffer.from(download).toString("base64"));
});

test("a newer job with the same key stays cancellable after the older one ends", async () => {
  const older = `${ORIGIN}/files/one.AppImage`;
  const newer = `${ORIGIN}/files/two.AppImage`;
  const bodies = {};
  const manual = (url) => (options) => {
    bodies[url] = bodyStream([bytesOf(10)], { manual: true, signal: options.signal });
    return Promise.resolve(new Response(bodies[url].stream, { status: 200 }));
  };
  const page = makePage({ downloads: { [older]: manual(older), [newer]: manual(newer) } });
  page.send(install("same", older));
  await settle();
  page.send(install("same", newer)); // replaces the table entry
  await settle();
  bodies[older].next();
  await settle();
  bodies[older].next(); // the older job's stream ends: it installs and finishes
  await settle(50);
  assert.equal(page.lastState("same").state, "installed");

  page.send({ korviDorvan: 1, op: "cancel", key: "same" });
  assert.ok(page.fetches.find((f) => f.address === newer).options.signal.aborted);
  await settle();
  assert.equal(page.lastState("same").state, "cancelled");
});

test("the page-script text the build embeds carries this bridge as tested here", () => {
  assert.ok(builtPageScriptText().includes(bridgeText));
});

// A shell stand-in with one staging slot, as the real one has: begin starts a new file,
// chunks append to it, install takes it.
function oneSlotShell({ install = () => null, cancel = () => null } = {}) {
  const installed = [];
  let current = null;
  const shell = {
    korvi_dorvan_begin: (args) => {
      current = { name: args.filename, chunks: [] };
      return `/tmp/korvi-dorvan/${args.filename}`;
    },
    korvi_dorvan_chunk: (args) => {
      if (!current) throw "no download in progress";
      current.chunks.push(Buffer.from(args.data, "base64"));
      return current.chunks.reduce((sum, chunk) => sum + chunk.length, 0);
    },
    korvi_dorvan_install: () => {
      if (!current) throw "no download in progress";
      installed.push({ name: current.name, bytes: Buffer.concat(current.chunks) });
      const path = `/home/u/Applications/${current.name}`;
      current = null;
      return install() ?? { exit: 0, path };
    },
    korvi_dorvan_cancel: () => {
      current = null;
      return cancel();
    },
  };
  return { shell, installed };
}

function piecesOf(bytes, size = 100_000) {
  const pieces = [];
  for (let at = 0; at < bytes.length; at += size) pieces.push(bytes.subarray(at, at + size));
  return pieces;
}

test("jobs started together run one after another, each file intact", async () => {
  const one = bytesOf(3 * MiB, 1);
  const two = bytesOf(3 * MiB + 5, 2);
  const urls = { one: `${ORIGIN}/files/one.AppImage`, two: `${ORIGIN}/files/two.AppImage` };
  const firstInstall = deferred();
  let installs = 0;
  const { shell, installed } = oneSlotShell({ install: () => (++installs === 1 ? firstInstall.promise : null) });
  const page = makePage({
    shell,
    downloads: { [urls.one]: { pieces: piecesOf(one) }, [urls.two]: { pieces: piecesOf(two) } },
  });
  page.send(install("one", urls.one));
  page.send(install("two", urls.two));
  await settle(400);

  // The second waits until the first one's install has answered.
  assert.equal(page.lastState("one").state, "installing");
  assert.deepEqual(page.fetches.map((f) => f.address), [urls.one]);
  firstInstall.resolve({ exit: 0, path: "/home/u/Applications/one.AppImage" });
  await settle(400);

  assert.deepEqual(page.states("one"), ["downloading", "verifying", "installing", "installed"]);
  assert.deepEqual(page.states("two"), ["downloading", "verifying", "installing", "installed"]);
  assert.deepEqual(installed.map((f) => f.name), ["one.AppImage", "two.AppImage"]);
  assert.ok(installed[0].bytes.equals(Buffer.from(one)), "first file intact");
  assert.ok(installed[1].bytes.equals(Buffer.from(two)), "second file intact");
  const order = page.commands();
  assert.equal(order.indexOf("korvi_dorvan_begin", 1), order.indexOf("korvi_dorvan_install") + 1);
});

test("a waiting job's cancel ends it at once and leaves the running job alone", async () => {
  for (const abortSupport of [true, false]) {
    const urls = {
      run: `${ORIGIN}/files/run.AppImage`,
      wait: `${ORIGIN}/files/wait.AppImage`,
      after: `${ORIGIN}/files/after.AppImage`,
    };
    let body;
    const { shell, installed } = oneSlotShell();
    const page = makePage({
      abortSupport,
      shell,
      downloads: {
        [urls.run]: (options) => {
          body = bodyStream([bytesOf(100, 1)], { manual: true, signal: options.signal });
          return Promise.resolve(new Response(body.stream, { status: 200 }));
        },
        [urls.wait]: { pieces: [bytesOf(100, 2)] },
        [urls.after]: { pieces: [bytesOf(100, 3)] },
      },
    });
    page.send(install("run", urls.run));
    page.send(install("wait", urls.wait));
    page.send(install("after", urls.after));
    await settle();
    page.send({ korviDorvan: 1, op: "cancel", key: "wait" });
    await settle();

    const what = `abort support ${abortSupport}`;
    assert.deepEqual(page.states("wait"), ["downloading", "cancelled"], what);
    assert.equal(page.lastState("wait").reason, abortSupport ? "This operation was aborted" : "cancelled", what);
    assert.ok(!page.commands().includes("korvi_dorvan_cancel"), what);
    assert.equal(page.lastState("run").state, "downloading", what);

    body.next();
    await settle();
    body.next(); // end of the running job's stream
    await settle(100);
    assert.deepEqual(installed.map((f) => f.name), ["run.AppImage", "after.AppImage"], what);
    assert.equal(page.lastState("after").state, "installed", what);
    assert.ok(!page.fetches.some((f) => f.address === urls.wait), what);
  }
});

test("the next job begins only once a failed job's staging is discarded", async () => {
  const urls = { bad: `${ORIGIN}/files/bad.AppImage`, next: `${ORIGIN}/files/next.AppImage` };
  const discard = deferred();
  const { shell, installed } = oneSlotShell({ cancel: () => discard.promise });
  const page = makePage({
    shell: { ...shell, korvi_dorvan_chunk: () => Promise.reject("No space left on device (os error 28)") },
    downloads: { [urls.bad]: { pieces: [bytesOf(10)] }, [urls.next]: { pieces: [bytesOf(10)] } },
  });
  page.send(install("bad", urls.bad));
  page.send(install("next", urls.next));
  await settle(50);
  assert.equal(page.lastState("bad").state, "failed");
  assert.deepEqual(page.fetches.map((f) => f.address), [urls.bad]);

  discard.resolve(null);
  await settle(50);
  assert.deepEqual(
    page.commands().filter((c) => c !== "korvi_dorvan_chunk"),
    ["korvi_dorvan_begin", "korvi_dorvan_cancel", "korvi_dorvan_begin", "korvi_dorvan_cancel"]
  );
  assert.equal(page.fetches.length, 2);
  assert.deepEqual(installed, []);
});
