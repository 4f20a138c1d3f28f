// Fetches a REAPER project's waveform from the sidecar (the project library's previews and the
// composition editor's project clips draw it).
import { sidecarFetch } from '../../desktopShell';
import { decodeWaveformResponse, defaultWaveformPoints, type DecodedWaveform } from './waveformDecode';

export async function fetchProjectWaveform(path: string, maxPoints: number = defaultWaveformPoints, signal?: AbortSignal): Promise<DecodedWaveform> {
  const response = await sidecarFetch('/project-library/projects/waveform', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ path, maxPoints }),
    ...(signal ? { signal } : {}),
  });
  return decodeWaveformResponse(response.headers, await response.arrayBuffer());
}
