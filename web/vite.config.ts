import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import { chunkGroups, ucsTableChunk, vendorFacades } from './bundling/scriptChunks.ts';

export default defineConfig({
  base: '/',
  plugins: [vendorFacades(), ucsTableChunk(import.meta.dirname)],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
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
