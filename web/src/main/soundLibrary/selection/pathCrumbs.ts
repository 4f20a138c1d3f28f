// The crumbs of a sound's path: drive or share, folders, then the file itself.

export interface PathCrumb {
  label: string;
  /** The folder this crumb stands for, as a path prefix. */
  prefix?: string;
  current?: true;
}

/** A short label for a drive, share or volume name. */
export function driveLabel(text: string): string {
  const single = /^([A-Za-z]):?$/.exec(text);
  if (single) return (single[1] as string).toUpperCase();
  const disk = /^硬盘\s*([A-Za-z0-9]*)$/.exec(text);
  if (disk) return `H${disk[1] ?? ''}`;
  const letter = /[A-Za-z]/.exec(text);
  if (letter) return letter[0].toUpperCase();
  const digits = /\d+/.exec(text);
  if (digits) return `D${digits[0]}`;
  return text;
}

const segmentsOf = (text: string): string[] => text.split(/[\\/]+/).filter((segment) => segment !== '');

export function pathCrumbs(path: string, name?: string | null): PathCrumb[] {
  const trimmed = path.trim();
  const segments = segmentsOf(trimmed);
  const fileName = name || segments[segments.length - 1] || '';
  const current: PathCrumb = { label: fileName, current: true };
  if (trimmed === '') return fileName ? [current] : [];
  const cut = Math.max(trimmed.lastIndexOf('\\'), trimmed.lastIndexOf('/'));
  if (cut < 0) return [current];
  const parent = trimmed.slice(0, cut);
  return [...parentCrumbs(parent), current];
}

function parentCrumbs(parent: string): PathCrumb[] {
  if (parent.startsWith('\\\\')) {
    const [server, share, ...rest] = segmentsOf(parent);
    if (server !== undefined && share !== undefined) {
      let prefix = `\\\\${server}\\${share}`;
      const crumbs: PathCrumb[] = [{ label: driveLabel(share), prefix }];
      for (const segment of rest) {
        prefix += `\\${segment}`;
        crumbs.push({ label: segment, prefix });
      }
      return crumbs;
    }
  }
  const drive = /^([A-Za-z]:)[\\/]*/.exec(parent);
  if (drive) {
    const letter = drive[1] as string;
    const crumbs: PathCrumb[] = [{ label: driveLabel(letter), prefix: `${letter}\\` }];
    const folders: string[] = [];
    for (const segment of segmentsOf(parent.slice(drive[0].length))) {
      folders.push(segment);
      crumbs.push({ label: segment, prefix: `${letter}\\${folders.join('\\')}` });
    }
    return crumbs;
  }
  const segments = segmentsOf(parent);
  if (parent.startsWith('/')) return segments.map((segment, index) => ({ label: segment, prefix: `/${segments.slice(0, index + 1).join('/')}` }));
  const separator = parent.includes('\\') ? '\\' : '/';
  return segments.map((segment, index) => ({ label: segment, prefix: segments.slice(0, index + 1).join(separator) }));
}

/** The file's own folder: the last crumb with a prefix that is not the current one. */
export function parentFolderCrumb(path: string, name?: string | null): PathCrumb | null {
  const crumbs = pathCrumbs(path, name);
  for (let index = crumbs.length - 1; index >= 0; index -= 1) {
    const crumb = crumbs[index] as PathCrumb;
    if (crumb.prefix !== undefined && !crumb.current) return crumb;
  }
  return null;
}
