// Runs in the main page (test build's page probe): many native calls back to back, each awaited
// before the next, as a busy page makes them. Reports how many answered as expected.
const host = window.__QUILLARBY_HOST__;
const calls = 2000;
let answered = 0;
const unexpected = [];
for (let call = 0; call < calls; call += 1) {
  try {
    const status = await host.invoke('get_shell_status');
    if (status !== null && typeof status === 'object' && status.singleInstance === true) {
      answered += 1;
    } else if (unexpected.length < 3) {
      unexpected.push({ call, status });
    }
  } catch (failure) {
    if (unexpected.length < 3) unexpected.push({ call, failure: String(failure) });
  }
}
return JSON.stringify({ calls, answered, unexpected });
