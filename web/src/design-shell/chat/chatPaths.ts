// Building the paths of the chat API. Every id goes into its path as one encoded segment, so that
// no id can reach another route: "/", "?" and "#" are escaped, and the dot segments "." and ".."
// (which a URL parser would resolve, escaped or not) are refused. Ordinary ids stay as they are.

/** Thrown for an id that cannot stand as one path segment. */
export class InvalidPathIdError extends Error {
  override readonly name = 'InvalidPathIdError';
  constructor(readonly id: string) {
    super(`"${id}" cannot be used as an id in a request path.`);
  }
}

/** One id as a path segment: URI-component encoded; empty, "." and ".." are refused. */
export function pathSegment(id: string | number): string {
  const text = String(id);
  if (text === '' || text === '.' || text === '..') throw new InvalidPathIdError(text);
  return encodeURIComponent(text);
}

/** A path from literal parts and ids: `chatPath\`/chat/sessions/${id}/messages\`` encodes the ids. */
export function chatPath(literals: TemplateStringsArray, ...ids: Array<string | number>): string {
  return literals.reduce((path, literal, index) => path + literal + (index < ids.length ? pathSegment(ids[index] as string | number) : ''), '');
}

/** "?name=value" with the value URI-component encoded. */
export const queryOf = (name: string, value: string): string => `?${name}=${encodeURIComponent(value)}`;
