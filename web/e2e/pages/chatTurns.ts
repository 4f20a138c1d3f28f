// Test-only page for the chat turn benchmark: runs turns through the turn controller and through a
// bare socket, and answers per turn the time from sending to the first streamed piece and to the
// handled "turn.done", in milliseconds. Exposed as `window.chatTurnsProbe`.
import { QueryClient } from '@tanstack/react-query';
import { openSidecarSocket, ensureSidecarEndpoint } from '../../src/desktopShell/sidecarApi';
import { fetchChatMessages, fetchSessionCompositions, openChatSocket } from '../../src/design-shell/chat/chatSessionsApi';
import { TurnController } from '../../src/design-shell/chat/turnController';
import { sendTurn } from '../../src/design-shell/chat/turnSending';
import { newClientTurnId } from '../../src/design-shell/chat/chatIds';

interface TurnTimes {
  firstPiece: number[];
  done: number[];
}

async function controllerTurns(texts: string[]): Promise<TurnTimes> {
  let onDone: (() => void) | null = null;
  const controller = new TurnController(
    {
      queryClient: new QueryClient(),
      openSocket: (onEvent) =>
        openChatSocket((event) => {
          onEvent(event);
          if ((event as { event?: string }).event === 'turn.done') onDone?.();
        }),
      fetchMessages: fetchChatMessages,
      fetchCompositions: fetchSessionCompositions,
      toast: (message) => console.warn(message),
      language: () => 'en',
      databaseIds: () => null,
    },
    'new',
  );
  const times: TurnTimes = { firstPiece: [], done: [] };
  for (const text of texts) {
    const start = performance.now();
    let firstPiece = -1;
    const stopWatching = controller.subscribe(() => {
      if (firstPiece < 0 && controller.state.streamText !== '') firstPiece = performance.now() - start;
    });
    const done = new Promise<number>((resolve) => {
      onDone = () => resolve(performance.now() - start);
    });
    if ((await sendTurn(controller, text)) === null) throw new Error(`the controller refused "${text}"`);
    times.done.push(await done);
    times.firstPiece.push(firstPiece);
    stopWatching();
  }
  controller.dispose();
  return times;
}

async function bareTurns(texts: string[]): Promise<TurnTimes> {
  await ensureSidecarEndpoint();
  const times: TurnTimes = { firstPiece: [], done: [] };
  let chatId: number | null = null;
  for (const text of texts) {
    const start = performance.now();
    const socket = openSidecarSocket('/ws/chat');
    const frame = { type: 'send', chatId, text, mode: 'default', locale: 'en-US', clientTurnId: newClientTurnId(), databaseIds: null };
    let firstPiece = -1;
    const done = await new Promise<number>((resolve, reject) => {
      socket.addEventListener('open', () => socket.send(JSON.stringify(frame)));
      socket.addEventListener('error', () => reject(new Error('socket failed')));
      socket.addEventListener('message', (message: MessageEvent<string>) => {
        const { event, payload } = JSON.parse(message.data) as { event: string; payload: { chatId?: number } };
        if (event === 'session') chatId = payload.chatId ?? chatId;
        if (event === 'assistant.delta' && firstPiece < 0) firstPiece = performance.now() - start;
        if (event === 'turn.done') resolve(performance.now() - start);
      });
    });
    socket.close();
    times.firstPiece.push(firstPiece);
    times.done.push(done);
  }
  return times;
}

(window as unknown as { chatTurnsProbe: unknown }).chatTurnsProbe = { controllerTurns, bareTurns };
