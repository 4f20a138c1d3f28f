import { resolve } from 'node:path';
import { defineConfig, type Rolldown } from 'vite';
import { chunkGroups, ucsTableChunk, vendorFacades } from './bundling/scriptChunks.ts';
import { ucsTableModule } from './bundling/ucsTableModule.ts';

// The query library marks its React modules "use client", a directive for server rendering that a
// browser bundle drops; the bundler warns once per module. Only those warnings are silenced, so
// that real ones stand out.
const isQueryLibraryClientDirective = (log: { code?: string; message: string; id?: string }) =>
  log.code === 'MODULE_LEVEL_DIRECTIVE' && log.message.includes('"use client"') && /[\\/]node_modules[\\/]@tanstack[\\/]react-query[\\/]/.test(log.id ?? log.message);

const onLog: NonNullable<Rolldown.RolldownOptions['onLog']> = (level, log, defaultHandler) => {
  if (level === 'warn' && isQueryLibraryClientDirective(log)) return;
  defaultHandler(level, log);
};

export default defineConfig({
  base: '/',
  plugins: [vendorFacades(), ucsTableChunk(import.meta.dirname), ucsTableModule(import.meta.dirname)],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      onLog,
      input: {
        main: resolve(import.meta.dirname, 'index.html'),
        chat: resolve(import.meta.dirname, 'chat.html'),
        tray: resolve(import.meta.dirname, 'tray.html'),
      },
      output: {
        // The brand mark's font ships as the asset "geist-latin".
        assetFileNames: (asset) =>
          asset.names.some((name) => name.startsWith('geist-latin-wght-normal'))
            ? 'assets/geist-latin-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
        codeSplitting: {
          groups: chunkGroups,
        },
      },
    },
  },
});
