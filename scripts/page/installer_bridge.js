// Installer bridge between the page and the desktop download commands.
(function () {
  "use strict";

  var PLATFORM_DOMAIN = "@KORVI_PLATFORM_DOMAIN@";
  var PAGE_API = "@KORVI_PAGE_API@";
  var CATALOGUE_PATH = "/app/dorvan-desktop";
  var FLUSH_BYTES = 2 << 20; // hand the download to the shell in blocks of 2 MiB
  var SLICE_BYTES = 0x8000; // bytes turned into characters per String.fromCharCode call
  var PROGRESS_INTERVAL_MS = 500;
  var SIZE_TOLERANCE = 4096;
  var DEFAULT_SUFFIX = ".exe";

  var path = window.location.pathname;
  if (path !== CATALOGUE_PATH && path.indexOf(CATALOGUE_PATH + "/") !== 0) return;
  if (!window[PAGE_API]) return;

  // https, any sub-domain labels, the platform's domain, then the path: no user part and no
  // port (the resolved form drops 443 only).
  var PLATFORM_ADDRESS = new RegExp(
    "^https://(?:[a-z0-9-]+\\.)*" + PLATFORM_DOMAIN.replace(/[.*+?^$(){}|[\]\\]/g, "\\$&") + "/",
    "i"
  );

  var jobs = new Map();
  // The shell stages one catalogue download at a time, so a window's jobs take turns: this
  // settles once the latest job given a turn has ended (it never rejects).
  var lastTurn = Promise.resolve();

  function invoke(command, args) {
    try {
      var api = window[PAGE_API];
      if (api && typeof api.invoke === "function") {
        return Promise.resolve(api.invoke(command, args || {}));
      }
    } catch (error) {
      return Promise.reject(error);
    }
    return Promise.reject(new Error("no shell"));
  }

  // A failure's reason: an error's message, else the rejection value as text (a command's
  // failure text arrives as a plain string).
  function reasonOf(error) {
    if (error !== null && typeof error === "object" && "message" in error) {
      return String(error.message);
    }
    return String(error);
  }

  function reply(fields) {
    var message = { korviDorvanReply: 1 };
    for (var name in fields) message[name] = fields[name];
    window.postMessage(message, window.location.origin);
  }

  function replyState(key, state, extra) {
    var fields = { op: "state", key: key, state: state };
    if (extra) for (var name in extra) fields[name] = extra[name];
    reply(fields);
  }

  // Ends a job's table entry, unless a newer job with the same key has taken its place.
  function forget(key, job) {
    if (jobs.get(key) === job) jobs.delete(key);
  }

  function asCount(value) {
    var count = value === undefined || value === null ? 0 : Number(value);
    return count ? count : 0;
  }

  function toBase64(bytes) {
    var text = "";
    for (var at = 0; at < bytes.length; at += SLICE_BYTES) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + SLICE_BYTES));
    }
    return window.btoa(text);
  }

  function fileNameOf(address, key) {
    var beforeQuery = address.split("?")[0];
    var segment = beforeQuery.slice(beforeQuery.lastIndexOf("/") + 1);
    return decodeURIComponent(segment === "" ? key + DEFAULT_SUFFIX : segment);
  }

  // Steps of a job from the download to the install's answer; any failure rejects.
  async function download(key, job, address, filename, size, kind) {
    var response = await window.fetch(address, {
      credentials: "include",
      signal: job.ac ? job.ac.signal : undefined
    });
    // Progress is timed from the response's arrival, not from the shell's begin answer.
    var responded = Date.now();
    if (!response.ok || !response.body) throw new Error("download " + response.status);

    var total = Number(response.headers.get("Content-Length"));
    if (!total) total = size;
    await invoke("korvi_dorvan_begin", { filename: filename, total: total ? total : null });

    var pieces = [];
    var buffered = 0;
    var received = 0;
    var lastReport = responded;
    var lastReceived = 0;

    var flush = async function () {
      if (buffered === 0) return;
      var block = new Uint8Array(buffered);
      var offset = 0;
      for (var i = 0; i < pieces.length; i++) {
        block.set(pieces[i], offset);
        offset += pieces[i].length;
      }
      pieces = [];
      buffered = 0;
      await invoke("korvi_dorvan_chunk", { data: toBase64(block) });
    };

    var reader = response.body.getReader();
    for (;;) {
      var step = await reader.read();
      if (job.cancelled) throw new Error("cancelled");
      if (step.done) break;
      var piece = step.value;
      pieces.push(piece);
      buffered += piece.length;
      received += piece.length;
      var now = Date.now();
      if (now - lastReport >= PROGRESS_INTERVAL_MS) {
        reply({
          op: "progress",
          key: key,
          received: received,
          total: total,
          rate: ((received - lastReceived) * 1000) / (now - lastReport)
        });
        lastReport = now;
        lastReceived = received;
      }
      // The next read waits until the shell has taken the block.
      if (buffered >= FLUSH_BYTES) await flush();
    }
    await flush();
    reply({ op: "progress", key: key, received: received, total: total || received, rate: 0 });

    replyState(key, "verifying");
    if (size && Math.abs(received - size) > SIZE_TOLERANCE) {
      throw new Error("size differs from the catalogue");
    }
    replyState(key, "installing");
    return invoke("korvi_dorvan_install", { kind: kind ? kind : null });
  }

  // Runs a job whose turn has come; settles once it has ended, after the shell has
  // discarded a failed job's staging, so the next job's begin cannot be overtaken by it.
  function run(key, job, address, filename, size, kind) {
    job.waiting = false;
    return download(key, job, address, filename, size, kind).then(
      function (answer) {
        forget(key, job);
        if (answer !== null && typeof answer === "object" && answer.exit === 0) {
          replyState(key, "installed", {
            path: answer.path === undefined || answer.path === null ? "" : String(answer.path)
          });
        } else {
          var exit = answer === null || answer === undefined || answer.exit === undefined
            ? "?"
            : String(answer.exit);
          replyState(key, "failed", { reason: "installer exit " + exit });
        }
      },
      function (error) {
        var cancelled = job.cancelled;
        forget(key, job);
        // The shell discards whatever was staged; this answer does not matter.
        var discarded = invoke("korvi_dorvan_cancel", {}).then(null, function () {});
        replyState(key, cancelled ? "cancelled" : "failed", { reason: reasonOf(error) });
        return discarded;
      }
    );
  }

  function install(request) {
    var key = request.key;
    var address = request.url === undefined || request.url === null ? "" : String(request.url);
    try {
      address = new URL(address, window.location.href).href;
    } catch (error) {
      // kept as given; the address test below refuses it
    }
    if (!PLATFORM_ADDRESS.test(address)) {
      replyState(key, "failed", { reason: "not a Korvi address" });
      return;
    }

    var job = {
      cancelled: false,
      ac: typeof window.AbortController === "function" ? new window.AbortController() : null,
      waiting: true, // for the jobs before it to end
      ended: false // set when it is cancelled while still waiting
    };
    jobs.set(key, job);

    var filename;
    try {
      filename = fileNameOf(address, key);
    } catch (error) {
      // A malformed percent-escape: nothing was downloaded or staged yet.
      forget(key, job);
      replyState(key, "failed", { reason: reasonOf(error) });
      return;
    }

    var size = asCount(request.size);
    var kind = request.kind === undefined || request.kind === null ? "" : String(request.kind);
    replyState(key, "downloading");
    lastTurn = lastTurn
      .then(function () {
        if (!job.ended) return run(key, job, address, filename, size, kind);
      })
      .then(null, function () {
        // a failure of the job's own replies must not hold up the jobs after it
      });
  }

  function cancel(request) {
    var key = request.key;
    var job = jobs.get(key);
    if (!job) return;
    job.cancelled = true;
    if (job.ac) {
      try {
        job.ac.abort();
      } catch (error) {
        // the flag alone stops the job at its next read
      }
    }
    if (job.waiting && !job.ended) {
      // Still waiting for its turn: it ends now, with the reason an aborted download would
      // give. Nothing of it is staged, so the shell has nothing of it to discard.
      job.ended = true;
      forget(key, job);
      var reason = job.ac && job.ac.signal.reason !== undefined
        ? reasonOf(job.ac.signal.reason)
        : "cancelled";
      replyState(key, "cancelled", { reason: reason });
    }
  }

  function listInstalled(request) {
    var id = request.id;
    invoke("korvi_dorvan_installed", {}).then(
      function (apps) {
        reply({ op: "installed", id: id, apps: apps ? apps : [] });
      },
      function () {
        reply({ op: "installed", id: id, apps: [] });
      }
    );
  }

  function launch(request) {
    var id = request.id;
    var target = request.path === undefined || request.path === null ? "" : String(request.path);
    invoke("korvi_dorvan_launch", { path: target }).then(
      function () {
        reply({ op: "launched", id: id });
      },
      function (error) {
        reply({ op: "launched", id: id, error: reasonOf(error) });
      }
    );
  }

  window.addEventListener("message", function (event) {
    if (event.source !== window) return;
    var request = event.data;
    if (request === null || typeof request !== "object" || request.korviDorvan !== 1) return;
    switch (request.op) {
      case "hello":
        reply({ op: "hello", ok: true });
        break;
      case "installed":
        listInstalled(request);
        break;
      case "launch":
        launch(request);
        break;
      case "cancel":
        cancel(request);
        break;
      case "install":
        install(request);
        break;
      default:
        break;
    }
  });
  reply({ op: "hello", ok: true });
})();
