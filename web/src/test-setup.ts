import { configure } from '@testing-library/react';

// jsdom has no layout observers; components that measure themselves get inert stand-ins.
class InertObserver {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
  takeRecords(): [] {
    return [];
  }
}
const g = globalThis as Record<string, unknown>;
g.ResizeObserver ??= InertObserver;
g.IntersectionObserver ??= InertObserver;

// Waits end on the awaited state, not on a clock: a generous limit keeps a busy machine (a CI run
// on two cores beside a native build) from failing a test whose state arrives late.
configure({ asyncUtilTimeout: 5000 });
