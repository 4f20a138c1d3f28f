// Browser-test harness: Chromium, page serving at the app origin, the stand-in sidecar and a test
// host shim. See web/e2e/README.md.
export { launchChromium, chromiumExecutable, chromiumFlags } from './chromium.mjs';
export { servePages, pageOrigin } from './pageServer.mjs';
export { startSidecar, parseReadyLine, sidecarBinary, sidecarRequestJson, writeDemoLibrary, demoAudioBinary } from './sidecar.mjs';
export { installHostShim, switchableEndpoint } from './hostShim.mjs';
export { buildTestPages, webDir, distDir } from './testPages.mjs';
export { launchWithEndpoint, openPluginBrowser, openProbePage, openWorkbench } from './openPages.mjs';
export { eventually } from './eventually.mjs';
