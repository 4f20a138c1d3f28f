import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandProvider, useCommandHandler } from '../design-shell';
import { createFakeHostBridge, installFakeHostBridge } from '../desktopShell/fakeHostBridge.testkit';
import { LanguageProvider } from '../desktopShell';
import { FeedbackDialog } from './FeedbackDialog';

let removeBridge = () => {};
afterEach(() => {
  cleanup();
  removeBridge();
});

function openDialog(sendFeedback: (args: Record<string, unknown> | undefined) => unknown) {
  const bridge = createFakeHostBridge({ send_feedback: sendFeedback });
  removeBridge = installFakeHostBridge(bridge);
  const onClose = vi.fn();
  render(
    <LanguageProvider>
      <FeedbackDialog onClose={onClose} />
    </LanguageProvider>,
  );
  const send = screen.getByRole('button', { name: 'Send' });
  const fill = (subject: string, message: string) => {
    fireEvent.change(screen.getByPlaceholderText("What's this about?"), { target: { value: subject } });
    fireEvent.change(screen.getByPlaceholderText(/Describe what happened/), { target: { value: message } });
  };
  return { bridge, onClose, send, fill };
}

describe('feedback dialog', () => {
  it.each([
    ['FEEDBACK_UNAVAILABLE', 'Feedback service is not configured yet.'],
    ['FEEDBACK_SEND_FAILED', 'Could not send feedback. Please try again.'],
    ['FEEDBACK_INVALID', 'Could not send feedback. Please try again.'],
    ['invalid args `kind` for command `send_feedback`', 'Could not send feedback. Please try again.'],
  ])('shows the text for %s and keeps what was typed', async (code, text) => {
    const { send, fill, onClose } = openDialog(() => {
      throw code;
    });
    fill('Crash', 'It broke');
    fireEvent.click(send);
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect((screen.getByPlaceholderText("What's this about?") as HTMLInputElement).value).toBe('Crash');
    expect((send as HTMLButtonElement).disabled).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('sends the chosen kind with trimmed texts, thanks by toast and closes', async () => {
    const toasts: unknown[] = [];
    const onToast = (event: Event) => toasts.push((event as CustomEvent).detail);
    window.addEventListener('quillarby:toast', onToast);
    const { bridge, send, fill, onClose } = openDialog(() => null);
    fireEvent.click(screen.getByRole('button', { name: 'Bug Report' }));
    expect(screen.getByRole('button', { name: 'Bug Report' }).getAttribute('aria-pressed')).toBe('true');
    fill('\u3000  Crash on open \n', '  Steps…  ');
    fireEvent.click(send);
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(bridge.calls).toEqual([{ command: 'send_feedback', args: { kind: 'bug', subject: 'Crash on open', message: 'Steps…' } }]);
    expect(toasts).toEqual([{ message: 'Thanks for your feedback.' }]);
    window.removeEventListener('quillarby:toast', onToast);
  });

  it('keeps Send disabled for blank texts and while a request is out; Escape closes', async () => {
    let finish: (value: null) => void = () => {};
    const { bridge, send, fill, onClose } = openDialog(() => new Promise((resolve) => (finish = resolve)));
    fill('Subject', '   ');
    expect((send as HTMLButtonElement).disabled).toBe(true);
    fireEvent.submit(send.closest('form') as HTMLFormElement);
    expect(bridge.calls).toHaveLength(0);
    fill('Subject', 'Message');
    fireEvent.click(send);
    await waitFor(() => expect((screen.getByRole('button', { name: 'Sending…' }) as HTMLButtonElement).disabled).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: 'Sending…' }));
    expect(bridge.calls).toHaveLength(1);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalled();
    finish(null);
  });

  it('a send that succeeds after Escape only thanks, and leaves a dialog opened since as typed', async () => {
    // Opens and closes the dialog the way the workbench chrome does.
    function DialogHost() {
      const [open, setOpen] = useState(true);
      return open ? (
        <FeedbackDialog onClose={() => setOpen(false)} />
      ) : (
        <button type="button" onClick={() => setOpen(true)}>
          reopen
        </button>
      );
    }
    const toasts: unknown[] = [];
    const onToast = (event: Event) => toasts.push((event as CustomEvent).detail);
    window.addEventListener('quillarby:toast', onToast);
    let finish: (value: null) => void = () => {};
    const bridge = createFakeHostBridge({ send_feedback: () => new Promise((resolve) => (finish = resolve)) });
    removeBridge = installFakeHostBridge(bridge);
    render(
      <LanguageProvider>
        <DialogHost />
      </LanguageProvider>,
    );
    const subjectField = () => screen.getByPlaceholderText("What's this about?") as HTMLInputElement;
    fireEvent.change(subjectField(), { target: { value: 'First' } });
    fireEvent.change(screen.getByPlaceholderText(/Describe what happened/), { target: { value: 'Sent' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await waitFor(() => expect(bridge.calls).toHaveLength(1));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'reopen' }));
    fireEvent.change(subjectField(), { target: { value: 'Second thought' } });

    await act(async () => finish(null));

    expect(toasts).toEqual([{ message: 'Thanks for your feedback.' }]);
    expect(screen.getByRole('dialog', { name: 'Send Feedback' })).toBeDefined();
    expect(subjectField().value).toBe('Second thought');
    expect(screen.getByRole('button', { name: 'Send' })).toBeDefined();
    window.removeEventListener('quillarby:toast', onToast);
  });
});

describe('the feedback dialog over the chat', () => {
  // The chat's commands that a key typed in the dialog would otherwise reach: Escape stops a
  // streaming answer, Primary+Enter picks the composition skill, Primary+F focuses the search and
  // Primary+A selects the conversation, each allowed in text fields.
  const chatCommands = ['chat.response.stop', 'chat.request.sendAsSound', 'app.search.focus', 'chat.text.selectAll'];

  function Register({ id, ran }: { id: string; ran: string[] }) {
    useCommandHandler(id, { run: () => void ran.push(id) });
    return null;
  }

  function ChatWithDialog({ ran }: { ran: string[] }) {
    const [open, setOpen] = useState(true);
    return (
      <CommandProvider activeModule="chat" preferencesOpen={false}>
        {chatCommands.map((id) => (
          <Register key={id} id={id} ran={ran} />
        ))}
        {open && <FeedbackDialog onClose={() => setOpen(false)} />}
      </CommandProvider>
    );
  }

  it('keeps the commands behind it still, and its Escape closes only the dialog', () => {
    removeBridge = installFakeHostBridge(createFakeHostBridge({}));
    const ran: string[] = [];
    // What lies behind, listening as the preferences overlay does: it must not hear the Escape.
    const behind = vi.fn();
    window.addEventListener('keydown', behind);
    render(
      <LanguageProvider>
        <ChatWithDialog ran={ran} />
      </LanguageProvider>,
    );
    const subject = screen.getByPlaceholderText("What's this about?");
    const message = screen.getByPlaceholderText(/Describe what happened/);
    fireEvent.keyDown(message, { key: 'Enter', code: 'Enter', ctrlKey: true });
    fireEvent.keyDown(subject, { key: 'f', code: 'KeyF', ctrlKey: true });
    fireEvent.keyDown(subject, { key: 'a', code: 'KeyA', ctrlKey: true });
    expect(ran).toEqual([]);
    expect(behind).toHaveBeenCalledTimes(3);

    fireEvent.keyDown(subject, { key: 'Escape', code: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(ran).toEqual([]);
    expect(behind).toHaveBeenCalledTimes(3);

    // With the dialog gone the same key reaches the chat again.
    fireEvent.keyDown(document.body, { key: 'Escape', code: 'Escape' });
    expect(ran).toEqual(['chat.response.stop']);
    window.removeEventListener('keydown', behind);
  });
});
