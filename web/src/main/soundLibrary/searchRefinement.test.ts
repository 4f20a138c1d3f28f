import { describe, expect, it } from 'vitest';
import { cutBackAfterRefinement, nextSearchCursor } from './searchRefinement';

type Page = { refining: boolean; next_cursor: string | null; n: number };
const page = (n: number, refining = false, next: string | null = `c${n + 1}`): Page => ({ refining, next_cursor: next, n });
const data = (...pages: Page[]) => ({ pages, pageParams: pages.map((p) => (p.n === 1 ? null : `c${p.n}`)) });

describe('search refinement', () => {
  it.each<[string, ReturnType<typeof data> | undefined, ReturnType<typeof data>, number]>([
    ['settling after three pages keeps only the first', data(page(1, true)), data(page(1), page(2), page(3)), 1],
    ['still refining keeps what came', data(page(1, true)), data(page(1, true), page(2)), 2],
    ['settled before and after keeps every page', data(page(1)), data(page(1), page(2)), 2],
    ['a first answer keeps every page', undefined, data(page(1), page(2)), 2],
  ])('%s', (_name, previous, next, kept) => {
    const result = cutBackAfterRefinement(previous, next);
    expect(result.pages.map((p) => p.n)).toEqual(next.pages.slice(0, kept).map((p) => p.n));
    expect(result.pageParams).toEqual(next.pageParams.slice(0, kept));
  });

  it.each<[string, Page[], string | undefined]>([
    ['the last page names the next', [page(1), page(2)], 'c3'],
    ['no next page while any page refines', [page(1), page(2, true)], undefined],
    ['none at the end', [page(1, false, null)], undefined],
  ])('%s', (_name, pages, cursor) => expect(nextSearchCursor(pages)).toBe(cursor));
});
