// The sound library's data layer: request functions, query hooks and the shapes they carry.
export * from './soundLibraryTypes';
export * from './soundLibraryParams';
export * from './soundLibraryApi';
export * from './soundImports';
export * from './searchRefinement';
export * from './soundLibraryQueries';
