// Paths compared the way the file system of the desktop compares them: separators as backslashes,
// without the long-path prefix, in lower case.

const longUncPrefix = /^\\\\\?\\unc\\/i;
const longPathPrefix = /^\\\\\?\\/;

export function normalizeDragPath(path: string): string {
  let text = path.trim().replace(/\//g, '\\');
  if (longUncPrefix.test(text)) text = `\\\\${text.replace(longUncPrefix, '')}`;
  else text = text.replace(longPathPrefix, '');
  return text.toLowerCase();
}
