// Launcher scope guard: when the top frame lands on the platform's launcher entry page on
// the panel's own host, send it back to the panel's start address, bouncing a limited
// number of times so that a page that keeps sending us back cannot loop forever.
(function () {
  if (window.__KV_SCOPE_GUARD__) return;
  window.__KV_SCOPE_GUARD__ = true;

  // Query keys that mean the launcher page is in the middle of something: leave it alone.
  var KEEP_PARAMS = ['auth', 'next', 'redirect', 'share', 'korvi_sso', 'signin', 'login', 'ticket'];
  var LAUNCHER_PATHS = ['', '/', '/index.html', '/index.htm', '/home'];
  var UNGUARDED_PANEL = '/app/browser';
  var BOUNCE_KEY = 'korvi.scope.bounce';
  var BOUNCE_WINDOW_MS = 15000;
  var BOUNCE_LIMIT = 3;
  var COUNTER_KEY = 'kvb';
  var COUNTER_LIMIT = 2;

  function parseAbsolute(text) {
    try {
      return new URL(String(text));
    } catch (e) {
      return null;
    }
  }

  function sameOrigin(a, b) {
    return a.origin !== 'null' && a.origin === b.origin;
  }

  function isLauncherPath(path) {
    return LAUNCHER_PATHS.indexOf(path) !== -1;
  }

  // The address to send the page to, or '' to leave it where it is. Reads and writes nothing.
  function scopeTarget(startAddress, currentAddress, referrer) {
    try {
      var start = parseAbsolute(startAddress);
      var current = parseAbsolute(currentAddress);
      if (!start || !current || !sameOrigin(start, current)) return '';
      var panel = /^\/app\/([^\/]+)/.exec(start.pathname);
      if (!panel) return '';
      var panelPath = '/app/' + panel[1];
      if (panelPath === UNGUARDED_PANEL) return '';
      var path = current.pathname;
      if (path === panelPath || path.indexOf(panelPath + '/') === 0) return '';
      for (var i = 0; i < KEEP_PARAMS.length; i++) {
        if (current.searchParams.has(KEEP_PARAMS[i])) return '';
      }
      if (isLauncherPath(path)) return start.href;
      if (referrer) {
        var from = parseAbsolute(referrer);
        if (from && sameOrigin(from, start) && isLauncherPath(from.pathname)) return start.href;
      }
      return '';
    } catch (e) {
      return '';
    }
  }

  window.__kvScopeTarget = scopeTarget;

  // Counts bounces in session storage; each bounce within the window of the previous one
  // adds to the count. Throws when session storage cannot be used.
  function bounceWithSessionRecord(target) {
    var now = Date.now();
    var count = 0;
    var stored = window.sessionStorage.getItem(BOUNCE_KEY);
    if (stored !== null) {
      var record = JSON.parse(stored);
      if (record && typeof record === 'object' && typeof record.t === 'number' &&
          now - record.t < BOUNCE_WINDOW_MS && typeof record.n === 'number') {
        count = record.n | 0;
      }
    }
    if (count >= BOUNCE_LIMIT) return;
    window.sessionStorage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: now }));
    window.location.replace(target);
  }

  // Without session storage the count travels in the address itself.
  function bounceWithAddressCounter(target, currentAddress) {
    var found = new RegExp('[?&]' + COUNTER_KEY + '=(\\d*)').exec(currentAddress);
    var count = found && found[1] ? parseInt(found[1], 10) : 0;
    if (count >= COUNTER_LIMIT) return;
    var next = new URL(target);
    next.searchParams.set(COUNTER_KEY, String(count + 1));
    window.location.replace(next.href);
  }

  try {
    if (window.top !== window.self) return;
    var panelAddress = window.__KV_PANEL_URL;
    if (typeof panelAddress !== 'string' || panelAddress === '') return;
    var currentAddress = String(window.location.href);
    var referrer = '';
    try {
      referrer = String(document.referrer || '');
    } catch (e) {
      referrer = '';
    }
    var target = scopeTarget(panelAddress, currentAddress, referrer);
    if (!target) return;
    try {
      bounceWithSessionRecord(target);
    } catch (e) {
      try {
        bounceWithAddressCounter(target, currentAddress);
      } catch (e2) {
        // Nothing more to try: leave the page as it is.
      }
    }
  } catch (e) {
    // The guard never disturbs the page.
  }
})();
