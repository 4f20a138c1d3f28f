// Vitest runs test files at once in worker threads of one process, and Node's broadcast channels
// reach every thread of the process: a status one file posts on "quillarby:updates-ui" would land
// in another file's listener. Channels made through this class reach only the file that made them.
const ProcessBroadcastChannel = globalThis.BroadcastChannel;

/** A `BroadcastChannel` whose messages stay within the test file (the module copy) that made it. */
export function fileScopedBroadcastChannel(scope: string): typeof BroadcastChannel {
  return class FileBroadcastChannel extends ProcessBroadcastChannel {
    readonly #name: string;

    constructor(name: string) {
      super(`${scope}/${name}`);
      this.#name = String(name);
    }

    override get name(): string {
      return this.#name;
    }
  };
}
