// How the build cuts the pages' scripts into files. Each web module of the layout becomes one script
// named after the module, so that the desktop program's asset table and the pages' script digests
// see one file per module, and the page-side libraries with the bundler's own helpers form `vendor`.
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

/** The modules that are scripts of their own besides the three page entries and the UCS table. */
export const moduleChunks = ['desktopShell', 'design-shell', 'trayMenuData', 'index'] as const;

/**
 * Packages in CommonJS form that the pages import. A page chunk that imported one directly would
 * need the bundler's interop helpers, which then become a script of their own; importing them
 * through an ES module facade kept in `vendor` leaves `vendor` the helpers' only user, and the
 * helpers go into it.
 */
export const commonJsImports = ['react', 'react/jsx-runtime', 'react-dom/client'] as const;

const facadePrefix = '\0vendor-facade:';

// The vendor group outranks the module groups, so that no module's script pulls a library in with it.
export const chunkGroups = [
  { name: 'vendor', test: /[\\/]node_modules[\\/]|^\0vendor-facade:/, priority: 100 },
  ...moduleChunks.map((name) => ({ name, test: new RegExp(`[\\\\/]src[\\\\/]${name}[\\\\/]`), priority: 10 })),
];

/** Sends the pages' imports of the CommonJS packages to ES module facades over them. */
export function vendorFacades(): Plugin {
  const facaded: readonly string[] = commonJsImports;
  return {
    name: 'quillarby-vendor-facades',
    // Only the build cuts scripts into chunks; the dev server keeps its own CommonJS interop.
    apply: 'build',
    enforce: 'pre',
    resolveId(source, importer) {
      if (!facaded.includes(source) || !importer || importer.startsWith(facadePrefix) || /[\\/]node_modules[\\/]/.test(importer)) return null;
      return facadePrefix + source;
    },
    load(id) {
      if (!id.startsWith(facadePrefix)) return null;
      const source = JSON.stringify(id.slice(facadePrefix.length));
      return `export * from ${source};\nexport { default } from ${source};\n`;
    },
  };
}

/**
 * The UCS table (`ucs_v8_2_1`) is loaded on demand by the main page. It is an entry of its own, so
 * that its script is in every build, also while no page asks for it yet, with all its exports.
 */
export function ucsTableChunk(root: string): Plugin {
  return {
    name: 'quillarby-ucs-table-chunk',
    apply: 'build',
    buildStart() {
      this.emitFile({ type: 'chunk', id: resolve(root, 'src/ucs_v8_2_1/index.ts'), name: 'ucs_v8_2_1', preserveSignature: 'strict' });
    },
  };
}
