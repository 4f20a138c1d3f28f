import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { fileScopedBroadcastChannel } from './fileBroadcastChannel.testkit';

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

// Windows talk over broadcast channels; a test file hears only its own, never those of the files
// that run beside it in the other worker threads.
g.BroadcastChannel = fileScopedBroadcastChannel(crypto.randomUUID());

// Waits end on the awaited state, not on a clock: a generous limit keeps a busy machine (a CI run
// on two cores beside a native build) from failing a test whose state arrives late.
configure({ asyncUtilTimeout: 5000 });

// Every test unmounts what it rendered, so that no effect (a poll, a timer) of one test runs on
// into the next one or past the end of its file.
afterEach(() => cleanup());
