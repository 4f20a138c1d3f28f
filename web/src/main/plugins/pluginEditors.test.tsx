import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, sidecarJson } from '../../desktopShell';
import { chooserPosition, PluginChannelChooser } from './PluginChannelChooser';
import { PluginCategoryEditor } from './PluginCategoryEditor';
import { generationErrorText, PluginDescriptionEditor } from './PluginDescriptionEditor';
import { PluginPreviewDialog } from './PluginPreviewDialog';
import { PluginScreenshot, pictureTimeoutMs } from './PluginScreenshot';
import type { PluginCard } from './pluginCards';
import type { PluginVariant } from './pluginCards';

vi.mock('../../desktopShell', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../desktopShell')>()),
  sidecarJson: vi.fn(),
  sidecarFetch: vi.fn(() => new Promise(() => undefined)),
}));
const request = vi.mocked(sidecarJson);

beforeEach(() => {
  request.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const card = (fields: Partial<PluginCard> = {}): PluginCard => ({
  id: 'p',
  groupId: 'p',
  hidden: false,
  name: 'Echo',
  maker: 'Northwind',
  category: 'Delay',
  deviceCategories: ['延迟'],
  customCategories: false,
  description: '',
  kind: 'Audio effect',
  source: 'Third party',
  format: 'VST3',
  favorite: false,
  captureStatus: '',
  variants: [],
  defaultVariantId: 'p',
  layoutRatio: 1.6,
  ...fields,
});
const shot = (url: string) => ({ url, width: 10, height: 10, source: 'capture', status: '', freshness: 'current' });

describe('PluginScreenshot', () => {
  it('shows a picture from another place as unavailable at once, with the capture error', () => {
    render(<PluginScreenshot plugin={card({ screenshot: shot('https://example.com/a.png'), captureError: 'No editor' })} />);
    expect(screen.getByText('Screenshot unavailable')).toBeTruthy();
    expect(screen.getByText('No editor')).toBeTruthy();
  });

  it('gives up on a sidecar picture after 15 s', () => {
    vi.useFakeTimers();
    render(<PluginScreenshot plugin={card({ screenshot: shot('/plugins/p/image') })} original />);
    expect(screen.getByText('Loading screenshot')).toBeTruthy();
    act(() => vi.advanceTimersByTime(pictureTimeoutMs));
    expect(screen.getByText('Screenshot unavailable')).toBeTruthy();
  });

  it.each([
    ['queued', 'Screenshot queued'],
    ['capturing', 'Capturing screenshot…'],
    ['failed', 'Screenshot failed'],
    ['', 'No screenshot yet'],
  ])('without a picture, capture status %j reads %s', (captureStatus, text) => {
    render(<PluginScreenshot plugin={card({ captureStatus })} />);
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe('PluginChannelChooser', () => {
  const variant = (id: string, channel: PluginVariant['channel']): PluginVariant => ({ id, name: id, channel });
  it.each([
    ['a single mono build shows M', [variant('m', 'mono')], 'm', 'M'],
    ['a single build without channel shows nothing', [variant('u', 'unspecified')], 'u', null],
    ['a selected mono-to-stereo build in a group shows ST', [variant('s', 'stereo'), variant('ms', 'mono-to-stereo')], 'ms', 'ST'],
    ['an unknown selection shows nothing', [variant('s', 'stereo')], 'gone', null],
  ])('%s', (_, variants, selectedId, text) => {
    const { container } = render(<PluginChannelChooser name="Echo" variants={variants} selectedId={selectedId} defaultId="s" onChange={() => undefined} />);
    expect(container.textContent || null).toBe(text);
  });

  it('keeps a chooser of 5 variants inside a 600 px high window', () => {
    const button = { right: 900, bottom: 560 } as DOMRect;
    expect(chooserPosition(button, 0, { width: 1000, height: 600 }, 5).top).toBe(274);
  });
});

describe('PluginPreviewDialog', () => {
  it('closes on a click on the backdrop, not on its own padding', () => {
    const onClose = vi.fn();
    render(<PluginPreviewDialog plugin={card()} onClose={onClose} onInsert={() => undefined} onUpload={() => undefined} />);
    const dialog = screen.getByRole('dialog', { hidden: true });
    dialog.getBoundingClientRect = () => ({ left: 100, top: 100, right: 500, bottom: 400, width: 400, height: 300, x: 100, y: 100, toJSON: () => null });
    fireEvent.click(dialog, { clientX: 104, clientY: 104 });
    fireEvent.click(dialog, { clientX: 499, clientY: 300 });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(dialog, { clientX: 60, clientY: 300 });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('PluginDescriptionEditor', () => {
  it('ignores a generation answered after the user discarded it', async () => {
    let answer: (value: { description: string }) => void = () => undefined;
    request.mockImplementation(() => new Promise((resolve) => (answer = resolve as typeof answer)));
    render(<PluginDescriptionEditor id="p" description="Saved" onSave={(text) => Promise.resolve(text)} />);
    fireEvent.click(screen.getByRole('button', { name: 'Generate with AI' }));
    fireEvent.click(screen.getByRole('button', { name: 'Discard changes' }));
    await act(async () => answer({ description: 'Generated' }));
    expect((screen.getByRole('textbox', { name: 'Plugin description' }) as HTMLTextAreaElement).value).toBe('Saved');
    expect(screen.queryByText('Generated text added. Save to keep it.')).toBeNull();
  });

  it.each([
    [new ApiError({ message: 'x', status: 404, code: 'not_found' }), 'Restart the app to load plugin descriptions. Your input is unchanged.'],
    [new ApiError({ message: 'ai_not_configured: no', status: 400, code: 'ai_not_configured' }), 'Configure the API, model, and key in Preferences → AI / LLM.'],
    [new Error('ai_auth_failed'), 'The API key is invalid or expired. Update it in Preferences.'],
    [new Error('ai_rate_limited'), 'The AI service is rate limited. Try again later.'],
    [new Error('boom'), 'Generation failed. Check the AI connection and try again.'],
  ])('explains %s', (error, text) => expect(generationErrorText(error, 'en')).toBe(text));
});

describe('PluginCategoryEditor', () => {
  it('cannot save nothing, and resets custom categories to automatic', async () => {
    const onSave = vi.fn((value: string[] | null) => Promise.resolve(value ?? ['混响']));
    render(<PluginCategoryEditor categories={['鼓']} custom onSave={onSave} />);
    fireEvent.click(screen.getByRole('button', { name: 'Drums' }));
    expect(screen.getByText('Select at least one category')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Reset to automatic' }));
    await waitFor(() => expect(screen.getByText('Saved')).toBeTruthy());
    expect(onSave).toHaveBeenCalledWith(null);
    expect(screen.getByRole('button', { name: 'Reverb' }).getAttribute('aria-pressed')).toBe('true');
  });
});
