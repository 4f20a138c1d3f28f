// What a spot or drag tells the sound learning about the search behind it: the query, and the
// sounds the user previewed above the one they took.

const maxPreviewedAbove = 3;

const isPositiveInteger = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value > 0;

export interface LearningContext {
  query: string;
  previewedAboveIds: number[];
}

export class SoundSearchLearningContext {
  private currentQuery = '';
  private readonly auditioned = new Set<number>();

  get query(): string {
    return this.currentQuery;
  }

  /** A new (trimmed) query starts a fresh set of auditioned sounds. */
  setQuery(text: string): void {
    const query = text.trim();
    if (query === this.currentQuery) return;
    this.currentQuery = query;
    this.auditioned.clear();
  }

  noteAuditioned(assetId: unknown): void {
    if (isPositiveInteger(assetId)) this.auditioned.add(assetId);
  }

  /**
   * For the sounds `assetIds` taken from the list `orderedIds` (as on screen): the query and the
   * auditioned sounds listed above the first of them, in list order, the last three at most.
   */
  contextFor(assetIds: readonly number[], orderedIds: readonly number[]): LearningContext {
    if (this.currentQuery === '') return { query: '', previewedAboveIds: [] };
    const taken = new Set(assetIds);
    const position = orderedIds.findIndex((id) => taken.has(id));
    if (position < 0) return { query: this.currentQuery, previewedAboveIds: [] };
    const above = orderedIds.slice(0, position).filter((id) => this.auditioned.has(id));
    return { query: this.currentQuery, previewedAboveIds: above.slice(-maxPreviewedAbove) };
  }
}

/** The fields a preference event or a spot carries for a context: none without a query. */
export const learningFields = (context: LearningContext): Partial<LearningContext> =>
  context.query === '' ? {} : { query: context.query, previewedAboveIds: context.previewedAboveIds };
