// Per sound: whether an image is known to exist (true), known not to (false) or not yet known.

export type AvailabilityListener = (available: boolean | undefined) => void;

export class ArtworkAvailability {
  private readonly values = new Map<number, boolean>();
  private readonly listeners = new Map<number, Set<AvailabilityListener>>();

  get(assetId: number): boolean | undefined {
    return this.values.get(assetId);
  }

  set(assetId: number, available: boolean): void {
    if (this.values.get(assetId) === available) return;
    this.values.set(assetId, available);
    for (const listener of [...(this.listeners.get(assetId) ?? [])]) listener(available);
  }

  subscribe(assetId: number, listener: AvailabilityListener): () => void {
    let set = this.listeners.get(assetId);
    if (!set) {
      set = new Set();
      this.listeners.set(assetId, set);
    }
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.listeners.delete(assetId);
    };
  }
}
