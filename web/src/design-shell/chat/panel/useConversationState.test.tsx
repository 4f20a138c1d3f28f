import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useConversationState } from './useConversationState';

const wav = (name: string) => ({ id: `path:/a/${name}`, name, path: `/a/${name}` });

describe('conversation state', () => {
  it('keeps a draft and attachments per conversation', () => {
    const view = renderHook(({ chat }) => useConversationState(chat), { initialProps: { chat: 'chat:1' } });
    act(() => view.result.current.setText('door draft'));
    act(() => view.result.current.setAttachments(() => [wav('a.wav')]));
    view.rerender({ chat: 'chat:2' });
    expect(view.result.current.draft.text).toBe('');
    expect(view.result.current.attachments).toEqual([]);
    view.rerender({ chat: 'chat:1' });
    expect(view.result.current.draft.text).toBe('door draft');
    expect(view.result.current.attachments).toEqual([wav('a.wav')]);
  });

  it.each([
    ['an unchanged draft is cleared', false, ''],
    ['a draft edited during the send is kept', true, 'edited meanwhile'],
  ])('%s, and only the sent attachments go', (_, editedMeanwhile, expected) => {
    const view = renderHook(() => useConversationState('chat:1'));
    act(() => view.result.current.setText('sent text'));
    act(() => view.result.current.setAttachments(() => [wav('a.wav')]));
    const sentRevision = view.result.current.draft.revision;
    act(() => view.result.current.setAttachments((current) => [...current, wav('b.wav')]));
    if (editedMeanwhile) act(() => view.result.current.setText('edited meanwhile'));
    act(() => view.result.current.clearSent('chat:1', sentRevision, ['path:/a/a.wav']));
    expect(view.result.current.draft.text).toBe(expected);
    expect(view.result.current.attachments).toEqual([wav('b.wav')]);
  });

  it('clears the conversation the turn was sent from, not the shown one', () => {
    const view = renderHook(({ chat }) => useConversationState(chat), { initialProps: { chat: 'new:0' } });
    act(() => view.result.current.setText('from the new chat'));
    const sentRevision = view.result.current.draft.revision;
    view.rerender({ chat: 'chat:9' });
    act(() => view.result.current.setText('typed in another chat'));
    act(() => view.result.current.clearSent('new:0', sentRevision, []));
    expect(view.result.current.draft.text).toBe('typed in another chat');
    expect(view.result.current.entryOf('new:0').draft.text).toBe('');
  });
});
