// Query and mutation hooks over the settings client. The query keys are part of the contract:
// other modules invalidate them.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { emitPageEvent, pageEvents } from '../desktopShell/pageEvents';
import { deployBridge, fetchAudioDevices, fetchPreferences, savePreferences } from './settingsClient';

export const preferencesQueryKey = ['settings', 'preferences'] as const;
export const audioDevicesQueryKey = ['settings', 'audio-devices'] as const;
export const chatSettingsQueryKey = ['chat', 'settings'] as const;

export function usePreferences(refetchInterval?: number) {
  return useQuery({ queryKey: preferencesQueryKey, queryFn: fetchPreferences, refetchInterval });
}

export function useSavePreferences() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: savePreferences,
    // Listeners of the change read the saved preferences, so they hear of it once the caches are stale.
    onSuccess: async () => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: preferencesQueryKey }),
        queryClient.invalidateQueries({ queryKey: chatSettingsQueryKey }),
      ]);
      emitPageEvent(pageEvents.apiSettingsChanged);
    },
  });
}

export function useAudioDevices(enabled = false) {
  return useQuery({ queryKey: audioDevicesQueryKey, queryFn: fetchAudioDevices, enabled });
}

export function useDeployBridge() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: deployBridge,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: preferencesQueryKey }),
  });
}
