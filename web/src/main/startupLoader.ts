// The loader of index.html covers the window until the workbench has had a moment to draw.
export const startupLoaderId = 'startup-loader';
export const startupLoaderShowMs = 1000;
export const startupLoaderFadeMs = 200;

/**
 * 1000 ms after the call the loader starts fading out, 200 ms later it leaves the document.
 * The returned function cancels only before the fade started.
 */
export function scheduleStartupLoaderRemoval(doc: Document = document): () => void {
  const fade = setTimeout(() => {
    const loader = doc.getElementById(startupLoaderId);
    if (!loader) return;
    loader.classList.add('is-leaving');
    setTimeout(() => loader.remove(), startupLoaderFadeMs);
  }, startupLoaderShowMs);
  return () => clearTimeout(fade);
}
