// The recorded take's audio as an object URL, fetched while its path stays the same; the empty
// text until the fetch for the current path completes, or when it fails.
import { useEffect, useState } from 'react';
import { fetchRecordingPreview } from '../soundLibraryApi';

export function useRecordingPreviewUrl(path: string): string {
  const [entry, setEntry] = useState<{ path: string; url: string } | null>(null);
  useEffect(() => {
    if (path === '') return;
    const controller = new AbortController();
    let url = '';
    fetchRecordingPreview(path, controller.signal)
      .then((blob) => {
        if (controller.signal.aborted) return;
        url = URL.createObjectURL(blob);
        setEntry({ path, url });
      })
      .catch(() => {
        if (!controller.signal.aborted) setEntry({ path, url: '' });
      });
    return () => {
      controller.abort();
      if (url) URL.revokeObjectURL(url);
    };
  }, [path]);
  return entry && entry.path === path ? entry.url : '';
}
