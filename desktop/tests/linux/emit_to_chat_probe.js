// Runs in the chat page (test build's chat probe): answers every "probe-ping" it receives with a
// "probe-pong" to the main window only, naming itself and the ping.
const host = window.__QUILLARBY_HOST__;
host.listen('probe-ping', (payload) => {
  host.invoke('plugin:event|emit_to', {
    target: 'main',
    event: 'probe-pong',
    payload: { from: host.windowLabel, ping: payload },
  });
});
return 'listening';
