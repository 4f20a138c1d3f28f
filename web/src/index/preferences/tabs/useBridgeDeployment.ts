// Deploying the Bridge at once (not on Apply): to the hand-chosen folder, or to the standard
// REAPER resource folder the sidecar finds; when it finds none, the user is asked for a folder
// once. The answer's folder becomes the model's and the baseline's.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { deployBridge, preferencesQueryKey } from '../../../design-shell';
import { showErrorToast } from '../../../design-shell/showErrorToast';
import { ApiError } from '../../../desktopShell';
import { chooseOneFolder } from './chooseFolder';

export const resourceNotFoundCode = 'reaper_resource_not_found';

const isResourceNotFound = (error: unknown) => error instanceof ApiError && error.code === resourceNotFoundCode;
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface BridgeDeployment {
  deploying: boolean;
  error: string | null;
  /** Whether the folder in the model was chosen by hand since the last deployment. */
  handChosen: boolean;
  browse: () => Promise<void>;
  deploy: () => Promise<void>;
}

export function useBridgeDeployment(bridgeDir: string, setBridgeDir: (dir: string) => void, adoptBridgeDir: (dir: string) => void, dialogTitle: string): BridgeDeployment {
  const queryClient = useQueryClient();
  const [deploying, setDeploying] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [handChosen, setHandChosen] = useState(false);
  const { mutateAsync } = useMutation({
    mutationFn: deployBridge,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: preferencesQueryKey }),
    // The missing resource folder is answered with the folder dialog, not a toast.
    onError: (failure, body) => {
      if (!(isResourceNotFound(failure) && body.bridgeDir === '')) showErrorToast(failure);
    },
  });

  const browse = async () => {
    try {
      const chosen = await chooseOneFolder(dialogTitle);
      if (chosen === null) return;
      setBridgeDir(chosen);
      setHandChosen(true);
      setError(null);
    } catch (failure) {
      setError(messageOf(failure));
    }
  };

  const deploy = async () => {
    if (deploying) return;
    setDeploying(true);
    setError(null);
    try {
      let answer;
      try {
        answer = await mutateAsync({ bridgeDir: handChosen ? bridgeDir : '' });
      } catch (failure) {
        if (!isResourceNotFound(failure) || handChosen) throw failure;
        const chosen = await chooseOneFolder(dialogTitle);
        if (chosen === null) return;
        answer = await mutateAsync({ bridgeDir: chosen });
      }
      adoptBridgeDir(answer.bridgeDir);
      setHandChosen(false);
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setDeploying(false);
    }
  };

  return { deploying, error, handChosen, browse, deploy };
}
