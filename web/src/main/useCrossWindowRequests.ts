// Requests other windows send to the main window: as same-origin window messages and, in the
// desktop host, as host events. "Add to chat" shows the chat module on that chat; "open tools"
// shows the tools module.
import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect } from 'react';
import { crossWindowRequests, emitPageEvent, pageEvents, receivedFields, type CrossWindowRequestPayloads } from '../desktopShell';
import { useCurrentWindowEvent } from './useCurrentWindowEvent';
import type { ModuleId } from './moduleIds';

type RequestMessage = { type: string } & CrossWindowRequestPayloads[typeof crossWindowRequests.addToChat];

export function useCrossWindowRequests(selectModule: (id: ModuleId) => void): void {
  const queryClient = useQueryClient();

  const addToChat = useCallback(
    (rawId: unknown) => {
      const chatId = Number(rawId);
      if (!Number.isFinite(chatId) || chatId <= 0) return;
      void queryClient.invalidateQueries({ queryKey: ['assets', 'summary'] });
      selectModule('chat');
      emitPageEvent(pageEvents.openChat, { chatId });
    },
    [queryClient, selectModule],
  );
  const openTools = useCallback(() => selectModule('tools'), [selectModule]);

  useEffect(() => {
    const onMessage = (event: MessageEvent<unknown>) => {
      if (event.origin !== window.location.origin) return;
      const { type, chatId } = receivedFields<RequestMessage>(event.data);
      if (type === crossWindowRequests.addToChat) addToChat(chatId);
      else if (type === crossWindowRequests.openTools) openTools();
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [addToChat, openTools]);

  useCurrentWindowEvent(crossWindowRequests.addToChat, (payload) => addToChat(receivedFields<RequestMessage>(payload).chatId));
  useCurrentWindowEvent(crossWindowRequests.openTools, openTools);
}
