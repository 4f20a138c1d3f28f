import { defineConfig } from 'vitest/config';
import { ucsTableModule } from './bundling/ucsTableModule.ts';

export default defineConfig({
  plugins: [ucsTableModule(import.meta.dirname)],
  test: {
    environment: 'jsdom',
    // Worker threads start a test file's environment faster than child processes do.
    pool: 'threads',
    include: ['src/**/*.test.{ts,tsx}', 'bundling/**/*.test.ts'],
    // Suites that need the built stand-in sidecar run on their own (vitest.standin.config.ts).
    exclude: ['**/node_modules/**', 'src/**/*.standin.test.{ts,tsx}'],
    setupFiles: ['src/test-setup.ts'],
    // A busy machine can take several seconds over a test that takes half a second alone.
    testTimeout: 20000,
  },
});
