// The requests of the plug-in browser under /plugins/. Every id in a path is URL-encoded so that
// it stays one path segment, capture job ids included.
import { sidecarJson, type SidecarRequestOptions } from '../../desktopShell';
import type {
  PluginCaptureJob,
  PluginCaptureJobs,
  PluginImportResult,
  PluginImportTarget,
  PluginLibrary,
  PluginRecord,
} from './pluginTypes';

const segment = (id: string): string => encodeURIComponent(id);

const postJson = (body: unknown, method = 'POST'): SidecarRequestOptions => ({
  method,
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

export const fetchPluginLibrary = (includeHidden = false): Promise<PluginLibrary> =>
  sidecarJson(includeHidden ? '/plugins?includeHidden=true' : '/plugins');

export const fetchPluginHardware = (): Promise<unknown> => sidecarJson('/plugins/hardware');

export const scanPlugins = (): Promise<PluginLibrary> => sidecarJson('/plugins/scan', { method: 'POST' });

export const capturePluginScreenshot = (id: string): Promise<PluginRecord> =>
  sidecarJson(`/plugins/${segment(id)}/capture`, { method: 'POST' });

export const setPluginFavorite = (id: string, favorite: boolean): Promise<PluginRecord> =>
  sidecarJson(`/plugins/${segment(id)}`, postJson({ favorite }, 'PATCH'));

export const setPluginCategories = (pluginIds: string[], categories: string[] | null): Promise<PluginRecord[]> =>
  sidecarJson('/plugins/categories', postJson({ pluginIds, categories }));

export const uploadPluginImage = (id: string, file: Blob): Promise<PluginRecord> =>
  sidecarJson(`/plugins/${segment(id)}/image`, { method: 'PUT', headers: { 'Content-Type': file.type }, body: file });

export function fetchPluginImportTarget(pluginIds: readonly string[] = []): Promise<PluginImportTarget> {
  const query = new URLSearchParams();
  for (const id of pluginIds) query.append('pluginId', id);
  const text = query.toString();
  return sidecarJson(text ? `/plugins/target?${text}` : '/plugins/target');
}

export const importPlugins = (requestId: string, target: PluginImportTarget, pluginIds: string[]): Promise<PluginImportResult> =>
  sidecarJson('/plugins/import', postJson({ requestId, target, pluginIds }));

export const startPluginDragImport = (pluginId: string): Promise<{ message: string } | null> =>
  sidecarJson('/plugins/drag-import', postJson({ pluginId, requestId: crypto.randomUUID() }));

export const startPluginCapture = (pluginIds: string[], force = false): Promise<PluginCaptureJob> =>
  sidecarJson('/plugins/captures', postJson({ pluginIds, force }));

export const fetchPluginCaptureJob = (jobId: string): Promise<PluginCaptureJob> => sidecarJson(`/plugins/captures/${segment(jobId)}`);

export const fetchPluginCaptureJobs = (): Promise<PluginCaptureJobs> => sidecarJson('/plugins/captures');

export const resumePluginCapture = (jobId: string): Promise<PluginCaptureJob> =>
  sidecarJson(`/plugins/captures/${segment(jobId)}/resume`, { method: 'POST' });

export const cancelPluginCapture = (jobId: string): Promise<PluginCaptureJob> =>
  sidecarJson(`/plugins/captures/${segment(jobId)}/cancel`, { method: 'POST' });

export const setPluginDescriptions = (pluginIds: string[], description: string): Promise<PluginRecord[]> =>
  sidecarJson('/plugins/descriptions', postJson({ pluginIds, description }));

export const suggestPluginDescription = (
  id: string,
  description: string,
  language: 'zh' | 'en',
  signal?: AbortSignal,
): Promise<{ description: string }> =>
  sidecarJson(`/plugins/${segment(id)}/description-suggestion`, { ...postJson({ description, language }), ...(signal ? { signal } : {}) });
