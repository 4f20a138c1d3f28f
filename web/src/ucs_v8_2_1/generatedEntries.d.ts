// The table's rows, generated at build time from the published CSV (see bundling/ucsTableModule.ts).
declare module 'virtual:ucs-v8.2.1-entries' {
  const entries: readonly import('./ucsEntry').UcsEntry[];
  export default entries;
}
