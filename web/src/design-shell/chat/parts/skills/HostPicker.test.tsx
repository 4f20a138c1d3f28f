import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { HostPicker, hostPickerTriggerAttribute } from './HostPicker';

afterEach(cleanup);

describe('HostPicker', () => {
  it('offers REAPER only, checks and focuses the selected host, and closes on Escape or a press outside', () => {
    const trigger = document.createElement('button');
    trigger.setAttribute(hostPickerTriggerAttribute, '');
    document.body.appendChild(trigger);
    const onSelect = vi.fn();
    const onClose = vi.fn();
    render(<HostPicker lang="en" selected="com.cockos.reaper" onSelect={onSelect} onClose={onClose} />);
    expect(screen.getByRole('dialog', { name: 'Choose Host' })).toBeTruthy();
    expect(screen.getByRole('heading').textContent).toBe('Host');
    const hosts = screen.getAllByRole('radio') as HTMLButtonElement[];
    expect(hosts.map((host) => [host.textContent, host.disabled])).toEqual([
      ['REAPERChat and installed Skills', false],
      ['WwiseComing soon', true],
      ['Pro ToolsComing soon', true],
      ['Ableton LiveComing soon', true],
    ]);
    expect(hosts[0]?.getAttribute('aria-checked')).toBe('true');
    expect(document.activeElement).toBe(hosts[0]);
    fireEvent.click(hosts[1] as HTMLButtonElement);
    fireEvent.click(hosts[0] as HTMLButtonElement);
    expect(onSelect.mock.calls).toEqual([['com.cockos.reaper']]);

    fireEvent.pointerDown(trigger);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
    trigger.remove();
  });

  it('speaks Chinese and checks no disabled host', () => {
    render(<HostPicker lang="zh" selected="com.avid.protools" onSelect={vi.fn()} onClose={vi.fn()} />);
    expect(screen.getByRole('radiogroup', { name: '宿主列表' })).toBeTruthy();
    expect(screen.getAllByRole('radio').filter((host) => host.getAttribute('aria-checked') === 'true')).toEqual([]);
    expect(screen.getAllByText('即将推出')).toHaveLength(3);
  });
});
