// Turns a non-2xx answer of the sidecar into an `ApiError`. The sidecar's error bodies come in a
// few shapes; the first shape that fits wins.
import { ApiError } from './sidecarErrors';

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null;
}

/** Reads an already parsed error body (null when the body was not JSON). */
export function apiErrorFromBody(status: number, body: unknown): ApiError {
  const fallbackCode = `http_${status}`;
  const fallbackMessage = `HTTP ${status}`;
  if (isObject(body)) {
    const { error, detail } = body;
    if (isObject(error)) {
      const code = typeof error.code === 'string' ? error.code : fallbackCode;
      const message = typeof error.message === 'string' ? error.message : fallbackMessage;
      return new ApiError(
        Object.hasOwn(error, 'detail') ? { message, status, code, detail: error.detail } : { message, status, code },
      );
    }
    if (typeof detail === 'string') return new ApiError({ message: detail, status, code: fallbackCode, detail });
    // A refusal as {"detail":{"code","message"}}: its own code and message; the detail stays the
    // whole body, which readers of that shape look into.
    if (isObject(detail) && !Array.isArray(detail) && (typeof detail.code === 'string' || typeof detail.message === 'string')) {
      const code = typeof detail.code === 'string' ? detail.code : fallbackCode;
      const message = typeof detail.message === 'string' ? detail.message : fallbackMessage;
      return new ApiError({ message, status, code, detail: body });
    }
    if (Array.isArray(detail) && detail.length > 0) {
      const first: unknown = detail[0];
      const message = isObject(first) && typeof first.msg === 'string' ? first.msg : fallbackMessage;
      return new ApiError({ message, status, code: 'validation_error', detail });
    }
  }
  return new ApiError({ message: fallbackMessage, status, code: fallbackCode, detail: body });
}

/** Reads the whole body of an error answer and maps it. */
export async function parseSidecarError(response: Response): Promise<ApiError> {
  let body: unknown = null;
  try {
    body = JSON.parse(await response.text()) as unknown;
  } catch {
    body = null;
  }
  return apiErrorFromBody(response.status, body);
}
