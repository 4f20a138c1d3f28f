import { defineConfig } from 'vitest/config';
import { ucsTableModule } from './bundling/ucsTableModule.ts';

// The page code against the stand-in sidecar (built first: build/linux/sidecar/quillarby-sidecar),
// over HTTP and WebSocket from Node. Run after the native build: `npm run test:standin`.
export default defineConfig({
  plugins: [ucsTableModule(import.meta.dirname)],
  test: {
    environment: 'jsdom',
    include: ['src/**/*.standin.test.{ts,tsx}'],
    setupFiles: ['src/test-setup.ts'],
    testTimeout: 30000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
