// Runs in the main page (test build's page probe): waits for the sidecar's endpoint as the
// transport does, then calls its /health with the token, from the page's own origin.
const host = window.__QUILLARBY_HOST__;
let endpoint = null;
for (let attempt = 0; attempt < 400 && !endpoint; attempt += 1) {
  endpoint = await host.invoke('get_sidecar_endpoint');
  if (!endpoint) await new Promise((resolve) => setTimeout(resolve, 125));
}
if (!endpoint) return JSON.stringify({ endpoint: null });
const health = await fetch(`http://127.0.0.1:${endpoint.port}/health`, {
  headers: { Authorization: `Bearer ${endpoint.token}` },
});
return JSON.stringify({ keys: Object.keys(endpoint), health: health.status, body: await health.json() });
