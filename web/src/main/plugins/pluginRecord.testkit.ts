// Small plug-in records for tests.
import type { PluginRecord } from './pluginTypes';

export function pluginRecord(id: string, fields: Partial<PluginRecord> & { version?: string } = {}): PluginRecord {
  const { version, ...rest } = fields;
  return {
    id,
    name: id,
    creator: 'Northwind',
    category: 'Delay',
    function: 'effect',
    format: 'VST3',
    source: 'third_party',
    favorite: false,
    captureStatus: '',
    ...(version !== undefined ? { binaryFingerprint: { fileVersion: version } } : {}),
    ...rest,
  };
}

export const picture = (freshness: string, source = 'vst3-snapshot', stale = false) => ({ url: '/plugins/x/image', width: 160, height: 100, source, freshness, stale });
