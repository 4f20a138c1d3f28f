// The sound learning's context of each result tab: the tab's query and the sounds heard under it.
import { SoundSearchLearningContext, type LearningContext } from '../../../design-shell/transfer';

export class SoundLearningContexts {
  private readonly byTab = new Map<number, SoundSearchLearningContext>();
  private tabId: number | null = null;

  /** The tab on screen and its search text; a new text starts that tab's heard set over. */
  show(tabId: number, query: string): void {
    this.tabId = tabId;
    let context = this.byTab.get(tabId);
    if (!context) {
      context = new SoundSearchLearningContext();
      this.byTab.set(tabId, context);
    }
    context.setQuery(query);
  }

  /** The transport played a sound of the tab on screen. */
  noteAuditioned(assetId: string | number): void {
    const context = this.current();
    if (context) context.noteAuditioned(typeof assetId === 'number' ? assetId : Number(assetId));
  }

  /** The query of the tab on screen (empty without one). */
  query(): string {
    return this.current()?.query ?? '';
  }

  /** For sounds taken from the list `orderedIds` of the tab on screen. */
  contextFor(assetIds: readonly number[], orderedIds: readonly number[]): LearningContext {
    return this.current()?.contextFor(assetIds, orderedIds) ?? { query: '', previewedAboveIds: [] };
  }

  private current(): SoundSearchLearningContext | undefined {
    return this.tabId === null ? undefined : this.byTab.get(this.tabId);
  }
}
