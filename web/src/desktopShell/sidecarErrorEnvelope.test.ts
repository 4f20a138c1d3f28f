import { describe, expect, it } from 'vitest';
import { parseSidecarError } from './sidecarErrorEnvelope';
import { ApiError } from './sidecarErrors';

const absent = Symbol('absent');

describe('parseSidecarError', () => {
  it.each<[string, number, string, { code: string; message: string; detail: unknown }]>([
    [
      'error object with text code and message',
      404,
      '{"error":{"code":"not_found","message":"No such asset","detail":{"id":4}}}',
      { code: 'not_found', message: 'No such asset', detail: { id: 4 } },
    ],
    ['error object without detail leaves detail absent', 409, '{"error":{"code":"busy","message":"Busy"}}', { code: 'busy', message: 'Busy', detail: absent }],
    ['error object with null detail keeps null', 400, '{"error":{"code":"x","message":"m","detail":null}}', { code: 'x', message: 'm', detail: null }],
    ['error object whose code and message are not texts', 500, '{"error":{"code":7,"message":["m"]}}', { code: 'http_500', message: 'HTTP 500', detail: absent }],
    ['error given as an array counts as an object', 400, '{"error":[],"detail":"ignored"}', { code: 'http_400', message: 'HTTP 400', detail: absent }],
    ['null error falls through to a text detail', 404, '{"error":null,"detail":"Not Found"}', { code: 'http_404', message: 'Not Found', detail: 'Not Found' }],
    ['error given as a text is not an error object', 500, '{"error":"boom"}', { code: 'http_500', message: 'HTTP 500', detail: { error: 'boom' } }],
    [
      'validation list with a text msg',
      422,
      '{"detail":[{"loc":["body","name"],"msg":"field required"},{"msg":"second"}]}',
      { code: 'validation_error', message: 'field required', detail: [{ loc: ['body', 'name'], msg: 'field required' }, { msg: 'second' }] },
    ],
    ['validation list whose first element has no text msg', 422, '{"detail":[{"msg":3},{"msg":"later"}]}', { code: 'validation_error', message: 'HTTP 422', detail: [{ msg: 3 }, { msg: 'later' }] }],
    ['validation list of texts', 422, '{"detail":["bad"]}', { code: 'validation_error', message: 'HTTP 422', detail: ['bad'] }],
    ['empty detail list', 422, '{"detail":[]}', { code: 'http_422', message: 'HTTP 422', detail: { detail: [] } }],
    [
      'detail object with a code and a message',
      409,
      '{"detail":{"code":"resource_in_use","message":"The model is in use."}}',
      { code: 'resource_in_use', message: 'The model is in use.', detail: { detail: { code: 'resource_in_use', message: 'The model is in use.' } } },
    ],
    ['detail object with a code only', 409, '{"detail":{"code":"job_in_progress"}}', { code: 'job_in_progress', message: 'HTTP 409', detail: { detail: { code: 'job_in_progress' } } }],
    ['detail object', 400, '{"detail":{"reason":"x"}}', { code: 'http_400', message: 'HTTP 400', detail: { detail: { reason: 'x' } } }],
    ['object without the members', 503, '{"ok":false}', { code: 'http_503', message: 'HTTP 503', detail: { ok: false } }],
    ['empty body', 502, '', { code: 'http_502', message: 'HTTP 502', detail: null }],
    ['body that is not JSON', 500, '<html>Internal error</html>', { code: 'http_500', message: 'HTTP 500', detail: null }],
    ['JSON null', 500, 'null', { code: 'http_500', message: 'HTTP 500', detail: null }],
    ['JSON number', 418, '42', { code: 'http_418', message: 'HTTP 418', detail: 42 }],
    ['JSON text', 400, '"oops"', { code: 'http_400', message: 'HTTP 400', detail: 'oops' }],
  ])('%s', async (_name, status, body, expected) => {
    const error = await parseSidecarError(new Response(body, { status }));
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe('ApiError');
    expect(error.status).toBe(status);
    expect(error.code).toBe(expected.code);
    expect(error.message).toBe(expected.message);
    if (expected.detail === absent) expect(Object.hasOwn(error, 'detail')).toBe(false);
    else expect(error.detail).toEqual(expected.detail);
  });
});
