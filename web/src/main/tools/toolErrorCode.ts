// Which error code an item shows: a failed request's `{"detail":{"code"}}` body first, then the
// error's own code, then the job's code.
import type { ToolJob } from './toolsTypes';

type Fields = Record<string, unknown>;
const isObject = (value: unknown): value is Fields => typeof value === 'object' && value !== null;

function bodyDetailCode(error: Fields): string | undefined {
  const body = error.detail;
  if (!isObject(body) || !isObject(body.detail)) return undefined;
  const { code } = body.detail;
  return typeof code === 'string' ? code : undefined;
}

export function shownToolErrorCode(error: unknown, job: Pick<ToolJob, 'errorCode'> | null | undefined): string | undefined {
  if (isObject(error)) {
    const fromBody = bodyDetailCode(error);
    if (fromBody) return fromBody;
    if (typeof error.code === 'string' && error.code) return error.code;
  }
  return job?.errorCode || undefined;
}
