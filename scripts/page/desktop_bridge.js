// Speech bridge between the page and the desktop speech commands.
(function () {
  "use strict";

  if (window.__KORVI_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__KORVI_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__KORVI_DESKTOP__ = true;

  var PLATFORM_DOMAIN = "@KORVI_PLATFORM_DOMAIN@";
  var PAGE_API = "@KORVI_PAGE_API@";
  var PREFIX = "korvi.tts.";
  var MAX_TEXT = 400;
  var DEFAULT_LANG = "fa-IR";
  var DEFAULT_RATE = 1.0;

  // Calls a shell command through the page API; null when there is no page API or the
  // call throws at once.
  function invoke(command, args) {
    try {
      var api = window[PAGE_API];
      if (!api || typeof api.invoke !== "function") return null;
      return Promise.resolve(api.invoke(command, args));
    } catch (e) {
      return null;
    }
  }

  // Runs a command whose outcome does not matter.
  function fire(command, args) {
    var call = invoke(command, args);
    if (call) call.then(null, function () {});
  }

  // The availability answer, asked once per page. Requests that arrive while the first
  // answer is pending wait for it, so they are neither dropped nor reordered.
  var availability = null;
  function whenAvailable() {
    if (availability === null) {
      var call = invoke("tts_available", {});
      availability = call
        ? call.then(
            function (value) {
              return !!value;
            },
            function () {
              return false;
            }
          )
        : Promise.resolve(false);
    }
    return availability;
  }

  function endsWith(text, suffix) {
    return text.length >= suffix.length && text.slice(text.length - suffix.length) === suffix;
  }

  // The page's own origin, or any origin whose host is the platform's domain, one of its
  // sub-domains, or this machine.
  function trustedOrigin(origin) {
    if (origin === window.location.origin) return true;
    var host;
    try {
      host = new URL(origin).hostname;
    } catch (e) {
      return false;
    }
    return (
      host === PLATFORM_DOMAIN ||
      endsWith(host, "." + PLATFORM_DOMAIN) ||
      host === "localhost" ||
      host === "127.0.0.1"
    );
  }

  // The first MAX_TEXT string units, without splitting a surrogate pair at the cut.
  function cutText(text) {
    if (text.length <= MAX_TEXT) return text;
    var cut = text.slice(0, MAX_TEXT);
    var last = cut.charCodeAt(MAX_TEXT - 1);
    return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, MAX_TEXT - 1) : cut;
  }

  function speak(data) {
    if (typeof data.text !== "string") return;
    var text = cutText(data.text).trim();
    if (!text) return;
    var lang = typeof data.lang === "string" ? data.lang : DEFAULT_LANG;
    var rate = data.rate;
    if (!(typeof rate === "number" && rate > 0 && rate <= 2)) rate = DEFAULT_RATE;
    whenAvailable().then(function (available) {
      if (available) fire("tts_speak", { text: text, lang: lang, rate: rate });
    });
  }

  function stop() {
    // Asks nothing: before any question there is nothing of ours to stop.
    if (availability === null) return;
    availability.then(function (available) {
      if (available) fire("tts_stop", {});
    });
  }

  function ping(event) {
    var origin = event.origin;
    var target = event.source || window;
    whenAvailable().then(function (available) {
      if (!available) return;
      try {
        target.postMessage({ type: "korvi.tts.pong" }, origin === "null" ? "*" : origin);
      } catch (e) {}
    });
  }

  function onMessage(event) {
    try {
      var data = event.data;
      if (!data || typeof data !== "object" || typeof data.type !== "string") return;
      if (data.type.indexOf(PREFIX) !== 0) return;
      if (!trustedOrigin(event.origin)) return;
      if (data.type === "korvi.tts.speak") speak(data);
      else if (data.type === "korvi.tts.stop") stop();
      else if (data.type === "korvi.tts.ping") ping(event);
    } catch (e) {}
  }

  window.addEventListener("message", onMessage);
})();
