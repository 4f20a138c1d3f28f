// Resolves with the wall-clock time (ms since the epoch) of the page's first contentful paint
// (first paint when the engine reports no contentful one).
const paintTime = () => {
  const entries = performance.getEntriesByType('paint');
  const entry = entries.find((e) => e.name === 'first-contentful-paint') ?? entries.find((e) => e.name === 'first-paint');
  return entry ? performance.timeOrigin + entry.startTime : null;
};
for (let attempt = 0; attempt < 200; attempt += 1) {
  const time = paintTime();
  if (time !== null) return JSON.stringify({ firstPaint: time });
  await new Promise((resolve) => setTimeout(resolve, 25));
}
return JSON.stringify({ firstPaint: null, entries: performance.getEntries().map((e) => e.entryType + ':' + e.name) });
