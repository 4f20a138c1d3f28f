// The page side of the host bridge, injected at document start into the top frame of every page
// the program serves. It defines `window.__QUILLARBY_HOST__` (see web/src/desktopShell/hostBridge.ts).
// The host writes the window's label in as JSON (the placeholder below); the label is
// informative only: the host knows which web view sent a message and never reads a label from it.
(function () {
  'use strict';
  if (window.__QUILLARBY_HOST__ !== undefined) return;
  // The platform's channel to the host, written in by the host: a function that sends a message
  // text and answers a promise of the reply text, or nothing where the channel is missing. Kept
  // as our own reference (as are the JSON functions): a page that replaces them later does not
  // change the bridge.
  var post = (__QUILLARBY_POST__);
  if (typeof post !== 'function') return;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var listeners = new Map();

  function plainText(failure) {
    if (failure instanceof Error) return failure.message;
    return typeof failure === 'string' ? failure : String(failure);
  }

  function invoke(command, args) {
    if (typeof command !== 'string') return Promise.reject('The command name must be a text.');
    var message;
    try {
      message = stringify({ command: command, args: args === undefined ? null : args });
    } catch (failure) {
      return Promise.reject(plainText(failure));
    }
    return post(message).then(
      function (reply) { return parse(reply); },
      function (failure) { throw plainText(failure); }
    );
  }

  function listen(event, handler) {
    if (typeof event !== 'string' || typeof handler !== 'function') {
      throw new TypeError('listen needs an event name and a handler function');
    }
    var entry = { handler: handler };
    var set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
    }
    set.add(entry);
    return function unlisten() {
      var current = listeners.get(event);
      if (current) current.delete(entry);
    };
  }

  // Called by the host with an event sent to this window or to all windows.
  function deliver(event, payload) {
    var set = listeners.get(event);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry.handler(payload);
      } catch (failure) {
        setTimeout(function () { throw failure; });
      }
    });
  }

  // The page tells the host when it first shows content: the host starts its hidden pages after
  // the first page has painted, so that they do not share that page's start.
  // The platform's report of the first paint, written in by the host: a function, or nothing.
  var postPainted = (__QUILLARBY_POST_PAINTED__);
  if (typeof postPainted === 'function' && typeof PerformanceObserver === 'function') {
    try {
      var paints = new PerformanceObserver(function (list) {
        if (list.getEntriesByName('first-contentful-paint').length === 0) return;
        paints.disconnect();
        postPainted();
      });
      paints.observe({ type: 'paint', buffered: true });
    } catch (failure) {
      // No paint timing here: the host starts the hidden pages after a while all the same.
    }
  }

  var bridge = Object.freeze({ windowLabel: __QUILLARBY_WINDOW_LABEL__, invoke: invoke, listen: listen });
  Object.defineProperty(window, '__QUILLARBY_HOST__', { value: bridge, writable: false, configurable: false });
  Object.defineProperty(window, '__QUILLARBY_HOST_DELIVER__', { value: deliver, writable: false, configurable: false });
})();
