// The inspector's Save: the sound's edited texts go to the library, and into the WAVE file when
// asked.
import { useRef, useState } from 'react';
import { fetchSoundAsset } from '../soundLibraryApi';
import { useSaveMetadataEdits } from '../soundLibraryQueries';
import type { SoundAssetAnswer } from '../soundLibraryTypes';
import type { SoundRow } from '../soundRow';
import { showToast } from './showToast';
import { errorText } from './soundActionMessages';

export function useSaveSoundMetadata(selectedSound: SoundRow | null, loadedDetail: SoundAssetAnswer | undefined) {
  const mutation = useSaveMetadataEdits();
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  const save = async (saveInWave: boolean) => {
    const sound = selectedSound;
    if (!sound || !/^\d+$/.test(sound.id) || savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      const assetId = Number(sound.id);
      const detail = loadedDetail && Number(loadedDetail.asset?.id) === assetId ? loadedDetail : await fetchSoundAsset(assetId);
      const edits = detail.metadataEdits;
      await mutation.mutateAsync({ assetId, payload: { metadata: edits?.metadata ?? {}, saveInWave, ucs: edits?.ucs ?? {} } });
      showToast(saveInWave ? `Saved metadata for ${sound.name} in the library and WAVE file.` : `Saved metadata for ${sound.name} in the library.`);
    } catch (error) {
      showToast(errorText(error, 'Could not save sound metadata.'));
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  return { saving, save: (saveInWave: boolean) => void save(saveInWave) };
}
