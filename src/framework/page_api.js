// The page API: the global through which a page reaches the host (see page_api.hpp).
// Plain browser JavaScript, put into every frame before the page's own scripts. It keeps
// its own references to what it uses, so a page script that later replaces fetch or JSON
// cannot intercept or forge calls. The build fills in the NAME token with the global's
// name.
(function () {
  "use strict";
  var NAME = "@KORVI_PAGE_API@";
  if (Object.prototype.hasOwnProperty.call(window, NAME)) return;
  var post = window.fetch.bind(window);
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var encode = encodeURIComponent;
  var tagOf = Function.prototype.call.bind(Object.prototype.toString);
  var isView = ArrayBuffer.isView;
  var IPC = "korvi-ipc://localhost/";
  var listeners = new Map();
  var nextHandler = 1;

  function text(error) {
    if (typeof error === "string") return error;
    return String(error && error.message ? error.message : error);
  }

  function isBytes(value) {
    return isView(value) || tagOf(value) === "[object ArrayBuffer]";
  }

  function invoke(cmd, args) {
    var body, type;
    if (args !== undefined && args !== null && isBytes(args)) {
      body = args;
      type = "application/octet-stream";
    } else {
      try {
        body = stringify(args === undefined || args === null ? {} : args);
      } catch (error) {
        return Promise.reject(text(error));
      }
      type = "application/json";
    }
    return post(IPC + encode(String(cmd)), {
      method: "POST",
      body: body,
      headers: { "Content-Type": type },
      cache: "no-store"
    }).then(function (response) {
      return response.text();
    }, function (error) {
      throw text(error);
    }).then(function (reply) {
      var message;
      try {
        message = parse(reply);
      } catch (error) {
        throw "malformed IPC reply";
      }
      if (message && message.ok === true) return message.value;
      throw message && typeof message.error === "string" ? message.error : "malformed IPC reply";
    });
  }

  function unlisten(event, handler) {
    listeners.delete(handler);
    return invoke("plugin:event|unlisten", { event: String(event), handler: handler });
  }

  function listen(event, callback) {
    if (typeof callback !== "function") {
      return Promise.reject("listen: the callback must be a function");
    }
    var name = String(event);
    var handler = nextHandler++;
    // Known before the host learns of it, so no event can arrive before the callback.
    listeners.set(handler, { event: name, callback: callback });
    return invoke("plugin:event|listen", { event: name, handler: handler }).then(function () {
      var stop = function () { return unlisten(name, handler); };
      stop.id = handler;
      return stop;
    }, function (error) {
      listeners.delete(handler);
      throw error;
    });
  }

  function dispatch(event, payloadText, handlers) {
    var payload;
    try {
      payload = parse(payloadText);
    } catch (error) {
      return;
    }
    for (var i = 0; i < handlers.length; i++) {
      var entry = listeners.get(handlers[i]);
      if (!entry || entry.event !== event) continue;
      try {
        entry.callback({ event: event, id: handlers[i], payload: payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  var api = { invoke: invoke, listen: listen, unlisten: unlisten };
  Object.defineProperty(api, "__dispatch", { value: dispatch });
  Object.defineProperty(window, NAME, {
    value: Object.freeze(api),
    enumerable: false,
    configurable: false,
    writable: false
  });
})();
