// Creates something under the first free name "Base", "Base 2", "Base 3", …: names known to be
// taken are skipped, and a name the sidecar reports as already existing is marked taken too.

export const uniqueNameAttempts = 1000;

const normalized = (name: string): string => name.trim().toLocaleLowerCase();

const saysAlreadyExists = (error: unknown): boolean =>
  error instanceof Error ? error.message.toLocaleLowerCase().includes('already exists') : String(error).toLocaleLowerCase().includes('already exists');

export async function makeUniqueName<Result>(baseName: string, existingNames: Iterable<string>, create: (name: string) => Promise<Result>): Promise<Result> {
  const taken = new Set<string>();
  for (const name of existingNames) taken.add(normalized(name));
  for (let n = 1; n <= uniqueNameAttempts; n += 1) {
    const candidate = n === 1 ? baseName : `${baseName} ${n}`;
    if (taken.has(normalized(candidate))) continue;
    try {
      return await create(candidate);
    } catch (error) {
      if (!saysAlreadyExists(error)) throw error;
      taken.add(normalized(candidate));
    }
  }
  throw new Error(`Could not create a unique name based on "${baseName}".`);
}
