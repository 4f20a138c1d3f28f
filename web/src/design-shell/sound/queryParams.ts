/** Sets a query parameter unless the value is null, undefined or empty; numbers and booleans go as their text. */
export function setQueryParam(params: URLSearchParams, name: string, value: string | number | boolean | null | undefined): void {
  if (value === null || value === undefined || value === '') return;
  params.set(name, String(value));
}

/** Appends one more value of a repeated parameter, under the same rule. */
export function appendQueryParam(params: URLSearchParams, name: string, value: string | number | boolean | null | undefined): void {
  if (value === null || value === undefined || value === '') return;
  params.append(name, String(value));
}
