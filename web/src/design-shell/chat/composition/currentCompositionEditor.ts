// The composition editor the chat's commands act on: the one last entered by the pointer or
// focused. Page-wide; each editor names itself by a key of its own.
let current: symbol | null = null;

export const makeCurrentCompositionEditor = (key: symbol): void => {
  current = key;
};

export const clearCurrentCompositionEditor = (key: symbol): void => {
  if (current === key) current = null;
};

export const isCurrentCompositionEditor = (key: symbol): boolean => current === key;
