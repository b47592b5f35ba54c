// Page-side helpers of the e2e harness, served at /__harness.js on every test host.
//   kv.report(name, value)   posts an outcome to the test server (any origin, sandboxed too)
//   kv.invoke(cmd, args)     calls a shell command; resolves {ok, value} or {ok: false, error}
//   kv.call(name, cmd, args) kv.invoke, then kv.report(name, outcome)
//   kv.wait(name)            resolves once the harness has raised the signal `name`
//   kv.until(test, ms)       resolves test()'s value once it is true, or after ms
(function () {
  "use strict";

  function report(name, value) {
    // text/plain and no-cors: a simple request that even an opaque origin may send.
    return fetch("/__result", {
      method: "POST",
      mode: "no-cors",
      keepalive: true,
      body: JSON.stringify({ name: name, value: value === undefined ? null : value }),
    }).catch(function () {});
  }

  // The shell's invoke function, found the way a page would find it.
  var INVOKE_PATH = "{{PAGE_API_INVOKE}}".split(".");
  function invoker() {
    var owner = null, value = window;
    for (var i = 0; i < INVOKE_PATH.length; ++i) {
      if (value === null || value === undefined) return null;
      owner = value;
      value = value[INVOKE_PATH[i]];
    }
    return typeof value === "function" ? value.bind(owner) : null;
  }

  function text(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  function invoke(cmd, args) {
    var fn = invoker();
    if (!fn) return Promise.resolve({ ok: false, error: "no page API" });
    try {
      return Promise.resolve(fn(cmd, args)).then(
        function (value) { return { ok: true, value: value === undefined ? null : value }; },
        function (error) { return { ok: false, error: text(error) }; });
    } catch (error) {
      return Promise.resolve({ ok: false, error: text(error) });
    }
  }

  function call(name, cmd, args) {
    return invoke(cmd, args).then(function (outcome) {
      return report(name, outcome).then(function () { return outcome; });
    });
  }

  function wait(name) {
    return fetch("/__signal/" + encodeURIComponent(name), { cache: "no-store" }).then(
      function (response) { return response.status === 200 ? true : wait(name); },
      function () { return new Promise(function (r) { setTimeout(r, 200); }).then(function () { return wait(name); }); });
  }

  function until(test, ms) {
    var end = Date.now() + ms;
    return new Promise(function (resolve) {
      (function poll() {
        var value = test();
        if (value || Date.now() > end) resolve(value);
        else setTimeout(poll, 50);
      })();
    });
  }

  // Lets the harness take its screenshot once something is on the screen.
  window.addEventListener("load", function () {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { report("painted", location.href); });
    });
  });

  window.kv = {
    report: report, invoke: invoke, call: call, wait: wait, until: until,
    hasPageApi: function () { return !!invoker(); },
    invoker: invoker,  // the page API's own invoke function, bound (null when absent)
  };
})();
