import { afterEach, describe, expect, it, vi } from 'vitest';
import { sidecarJson } from '../../desktopShell';
import { cancelPluginCapture, fetchPluginCaptureJob, fetchPluginImportTarget, resumePluginCapture, setPluginFavorite, suggestPluginDescription, uploadPluginImage } from './pluginsApi';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(() => Promise.resolve(null)),
}));
const request = vi.mocked(sidecarJson);
afterEach(() => request.mockClear());

describe('pluginsApi paths', () => {
  const id = 'vst3:a/b?c#d';
  const encoded = 'vst3%3Aa%2Fb%3Fc%23d';
  it.each([
    ['favourite', () => setPluginFavorite(id, true), `/plugins/${encoded}`],
    ['upload', () => uploadPluginImage(id, new Blob(['x'], { type: 'image/png' })), `/plugins/${encoded}/image`],
    ['suggestion', () => suggestPluginDescription(id, '', 'en'), `/plugins/${encoded}/description-suggestion`],
    ['capture job', () => fetchPluginCaptureJob('job/1?x'), '/plugins/captures/job%2F1%3Fx'],
    ['resume', () => resumePluginCapture('job/1'), '/plugins/captures/job%2F1/resume'],
    ['cancel', () => cancelPluginCapture('job/1'), '/plugins/captures/job%2F1/cancel'],
    ['target with repeats in order', () => fetchPluginImportTarget(['b', 'a&x', 'b']), '/plugins/target?pluginId=b&pluginId=a%26x&pluginId=b'],
    ['target without ids', () => fetchPluginImportTarget(), '/plugins/target'],
  ])('%s encodes every id', async (_, call, path) => {
    await call();
    expect(request.mock.calls[0]?.[0]).toBe(path);
  });

  it('sends an uploaded picture as itself with its type', async () => {
    const file = new Blob(['bytes'], { type: 'image/webp' });
    await uploadPluginImage('p', file);
    expect(request.mock.calls[0]?.[1]).toMatchObject({ method: 'PUT', headers: { 'Content-Type': 'image/webp' }, body: file });
  });
});
