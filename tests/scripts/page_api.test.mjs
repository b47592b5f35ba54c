// The framework's page API script, run in a fake window whose fetch records each IPC call
// and answers with a reply text the test chooses.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";
import { API, sourceText } from "./bridge_source.mjs";

const apiText = sourceText("src/framework/page_api.js");

const settle = () => new Promise((resolve) => setImmediate(resolve));
// A plain copy in this realm: values made inside the fake window have its prototypes.
const copy = (value) => JSON.parse(JSON.stringify(value));

// `reply(url, init)` answers the reply text, or throws for a failed fetch.
function makePage(reply = () => '{"ok":true,"value":null}') {
  const calls = [];
  const window = {
    fetch(url, init) {
      calls.push({ url, init });
      try {
        const text = reply(url, init);
        return Promise.resolve({ text: () => Promise.resolve(text) });
      } catch (error) {
        return Promise.reject(error);
      }
    },
    console: { error() {} },
  };
  window.window = window;
  const context = vm.createContext(window);
  vm.runInContext(apiText, context);
  return { window, context, calls, api: window[API] };
}

test("the global is installed once, frozen and not replaceable", () => {
  const page = makePage();
  assert.deepEqual(Object.keys(page.api).sort(), ["invoke", "listen", "unlisten"]);
  assert.ok(Object.isFrozen(page.api));
  const first = page.api;
  vm.runInContext(apiText, page.context);
  assert.equal(page.window[API], first);
  assert.throws(() => vm.runInContext(`"use strict"; window[${JSON.stringify(API)}] = {};`, page.context));
  assert.equal(page.window[API], first);
});

test("invoke posts the command to the IPC address and answers the reply's value", async () => {
  const page = makePage(() => '{"ok":true,"value":{"n":3}}');
  assert.deepEqual(copy(await page.api.invoke("plugin:app|version", { a: [1] })), { n: 3 });
  await page.api.invoke("tts_stop");
  const bytes = new Uint8Array([0, 255]);
  await page.api.invoke("korvi_raw", bytes);
  const [json, empty, raw] = page.calls;
  assert.equal(json.url, "korvi-ipc://localhost/plugin%3Aapp%7Cversion");
  assert.equal(json.init.method, "POST");
  assert.equal(json.init.body, '{"a":[1]}');
  assert.equal(json.init.headers["Content-Type"], "application/json");
  assert.equal(empty.url, "korvi-ipc://localhost/tts_stop");
  assert.equal(empty.init.body, "{}");
  assert.equal(raw.init.body, bytes);
  assert.equal(raw.init.headers["Content-Type"], "application/octet-stream");
});

test("invoke rejects with the failure text, whatever went wrong", async () => {
  const cases = [
    [() => '{"ok":false,"error":"no download in progress"}', "no download in progress"],
    [() => "<html>", "malformed IPC reply"],
    [() => '{"ok":false,"error":7}', "malformed IPC reply"],
    [() => "null", "malformed IPC reply"],
    [() => { throw new Error("network down"); }, "network down"],
  ];
  for (const [reply, text] of cases) {
    await assert.rejects(makePage(reply).api.invoke("x", {}), (error) => error === text);
  }
  const cyclic = {};
  cyclic.self = cyclic;
  const page = makePage();
  await assert.rejects(page.api.invoke("x", cyclic), (error) => typeof error === "string");
  assert.equal(page.calls.length, 0);
});

test("a page that replaces fetch later cannot see the calls", async () => {
  const page = makePage();
  let seen = 0;
  page.window.fetch = () => {
    seen++;
    return Promise.reject("forged");
  };
  await page.api.invoke("tts_stop");
  assert.equal(seen, 0);
  assert.equal(page.calls.length, 1);
});

test("listen hands dispatched events to the listener of that event and id until unlisten", async () => {
  const page = makePage();
  const got = [];
  const stop = await page.api.listen("progress", (event) => got.push(event));
  await page.api.listen("other", () => got.push("wrong listener"));
  const listenCall = JSON.parse(page.calls[0].init.body);
  assert.equal(page.calls[0].url, "korvi-ipc://localhost/plugin%3Aevent%7Clisten");
  assert.deepEqual(listenCall, { event: "progress", handler: stop.id });

  const dispatch = page.api.__dispatch;
  dispatch("progress", '{"received":5}', [stop.id]);
  dispatch("other", '{"received":6}', [stop.id]);  // not this handler's event
  dispatch("progress", "not json", [stop.id]);
  assert.deepEqual(copy(got), [
    { event: "progress", id: stop.id, payload: { received: 5 } },
  ]);

  await stop();
  const unlistenCall = page.calls.at(-1);
  assert.equal(unlistenCall.url, "korvi-ipc://localhost/plugin%3Aevent%7Cunlisten");
  assert.deepEqual(JSON.parse(unlistenCall.init.body), { event: "progress", handler: stop.id });
  dispatch("progress", "{}", [stop.id]);
  assert.equal(got.length, 1);
});

test("a listen the host refuses, or without a callback, delivers nothing", async () => {
  const page = makePage(() => '{"ok":false,"error":"not allowed"}');
  let called = false;
  await assert.rejects(page.api.listen("e", () => (called = true)), (e) => e === "not allowed");
  page.api.__dispatch("e", "{}", [1]);
  await settle();
  assert.equal(called, false);
  await assert.rejects(page.api.listen("e", null), (e) => e === "listen: the callback must be a function");
});

// The script text the framework embeds is page_api.js with the global's name filled in.
test("the built page API text is the filled-in source", () => {
  const built = readFileSync(process.env.KORVI_PAGE_API_JS, "utf8");
  assert.equal(built, apiText);
  assert.ok(!built.includes("@KORVI_PAGE_API@"));
});
