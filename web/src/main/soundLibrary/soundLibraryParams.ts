// Query strings of the sound-library requests: parameters in a fixed order, empty values left out,
// the database scope repeated one id at a time.
import { appendQueryParam, normalizeDatabaseIds, setQueryParam } from '../../design-shell/sound';
import type { SoundArtworksParams, SoundFacetsParams, SoundFilters, SoundSearchParams } from './soundLibraryTypes';

export const defaultSearchPageSize = 100;
export const defaultArtworksPageSize = 24;

/**
 * The scope as facets and image groups send it: no list sends nothing, an empty scope the single
 * id 0 (which matches no database), otherwise the normalized ids.
 */
export function databaseIdsForQuery(ids: readonly unknown[] | null | undefined): number[] | null {
  const normalized = normalizeDatabaseIds(ids);
  if (normalized === null) return null;
  return normalized.length === 0 ? [0] : normalized;
}

const appendIds = (params: URLSearchParams, ids: number[] | null): void => {
  for (const id of ids ?? []) appendQueryParam(params, 'databaseIds', id);
};

const filtersText = (filters: SoundFilters | null | undefined): string | null =>
  filters && typeof filters === 'object' && Object.keys(filters).length > 0 ? JSON.stringify(filters) : null;

const flag = (value: boolean | undefined): true | null => (value === true ? true : null);

const withQuery = (path: string, params: URLSearchParams): string => {
  const text = params.toString();
  return text === '' ? path : `${path}?${text}`;
};

function searchLikeParams(params: SoundSearchParams, defaultPageSize: number, withOrdering: boolean): URLSearchParams {
  const query = new URLSearchParams();
  setQueryParam(query, 'q', params.q);
  setQueryParam(query, 'smart', flag(params.smart));
  setQueryParam(query, 'semantic', flag(params.semantic));
  setQueryParam(query, 'cursor', params.cursor);
  setQueryParam(query, 'pageSize', params.pageSize ?? defaultPageSize);
  setQueryParam(query, 'playlistId', params.playlistId);
  setQueryParam(query, 'libraryId', params.libraryId);
  setQueryParam(query, 'databaseId', params.databaseId);
  appendIds(query, normalizeDatabaseIds(params.databaseIds));
  setQueryParam(query, 'folderPrefix', params.folderPrefix);
  if (withOrdering) setQueryParam(query, 'shuffleSeed', params.shuffleSeed);
  setQueryParam(query, 'filters', filtersText(params.filters));
  if (withOrdering && params.sortBy) {
    setQueryParam(query, 'sortBy', params.sortBy);
    setQueryParam(query, 'sortDir', params.sortDir ?? 'asc');
  }
  return query;
}

export const soundSearchPath = (params: SoundSearchParams): string =>
  withQuery('/sound-library/search', searchLikeParams(params, defaultSearchPageSize, true));

export const soundArtworksPath = (params: SoundArtworksParams): string =>
  withQuery('/sound-library/artworks', searchLikeParams(params, defaultArtworksPageSize, false));

export function soundFacetsPath(field: string, params: SoundFacetsParams): string {
  const query = new URLSearchParams();
  setQueryParam(query, 'field', field);
  setQueryParam(query, 'libraryId', params.libraryId);
  setQueryParam(query, 'databaseId', params.databaseId);
  appendIds(query, databaseIdsForQuery(params.databaseIds));
  setQueryParam(query, 'folderPrefix', params.folderPrefix);
  setQueryParam(query, 'limit', params.limit);
  setQueryParam(query, 'filters', filtersText(params.filters));
  return withQuery('/sound-library/facets', query);
}

export { withQuery, appendIds };
