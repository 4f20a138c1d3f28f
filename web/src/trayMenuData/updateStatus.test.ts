import { describe, expect, it } from 'vitest';
import { formatUpdateStatus } from './formatUpdateStatus';
import { isUpdateBusy, isValidUpdateStatus, toDisplayVersion, updatePhases, type UpdateStatus } from './updateStatus';

describe('display versions', () => {
  it.each([
    ['0.1.8-beta.1', '0.1.8.01b'],
    ['0.1.8-beta.3', '0.1.8.03b'],
    ['0.1.7-beta.10', '0.1.7.10b'],
    ['0.1.8-beta.0', '0.1.8.00b'],
    ['0.1.8-beta.123', '0.1.8.123b'],
    ['0.1.8-beta.4294967295', '0.1.8.4294967295b'],
    ['0.1.8-beta.03', null],
    ['0.1.8-beta.+3', null],
    ['0.1.8-beta.4294967296', null],
    ['0.1.8', null],
    ['0.1.8-alpha.1', null],
    ['0.1.8-beta.1+build', null],
    [' 0.1.8-beta.1', null],
    ['٠.1.8-beta.1', null],
    [`${'1'.repeat(45)}.${'2'.repeat(30)}.3-beta.4`, null],
  ])('%s gives %s', (release, display) => {
    expect(toDisplayVersion(release)).toBe(display);
  });
});

describe('validity of a received status', () => {
  it.each<[unknown, boolean]>([
    [{ phase: 'idle' }, true],
    [{ phase: 'downloading', version: '0.1.8.01b', progress: 0 }, true],
    [{ phase: 'downloading', version: '0.1.8.01b', progress: 100 }, true],
    [{ phase: 'current', version: '0.1.7' }, true],
    [{ phase: 'available', version: '1.2.3-rc.1' }, true],
    [null, false],
    ['idle', false],
    [{}, false],
    [{ phase: 'paused' }, false],
    [{ phase: 'downloading', progress: 101 }, false],
    [{ phase: 'downloading', progress: -1 }, false],
    [{ phase: 'downloading', progress: Number.NaN }, false],
    [{ phase: 'downloading', progress: Number.POSITIVE_INFINITY }, false],
    [{ phase: 'downloading', progress: '5' }, false],
    [{ phase: 'downloading', progress: null }, false],
    [{ phase: 'available', version: null }, false],
    [{ phase: 'available', version: 'v0.1.8' }, false],
    [{ phase: 'available', version: '0.1.8.01b<script>' }, false],
    [{ phase: 'available', version: `0.1.${'9'.repeat(76)}` }, false],
    [{ phase: 'available', version: `0.1.${'9'.repeat(75)}` }, true],
  ])('%j is valid: %s', (value, valid) => {
    expect(isValidUpdateStatus(value)).toBe(valid);
  });

  it('counts checking, downloading and installing as busy', () => {
    expect(updatePhases.filter((phase) => isUpdateBusy({ phase }))).toEqual(['checking', 'downloading', 'installing']);
  });
});

describe('update status texts', () => {
  it.each<[UpdateStatus, string, string]>([
    [{ phase: 'idle' }, 'Check for updates', '点击检查更新'],
    [{ phase: 'unpublished' }, 'Beta update not released · 0.1.7.01b', '测试版更新尚未发布 · 0.1.7.01b'],
    [{ phase: 'checking' }, 'Checking for updates…', '正在检查更新…'],
    [{ phase: 'current', version: '0.1.7.02b' }, 'You are up to date · 0.1.7.02b', '当前已是最新版本 · 0.1.7.02b'],
    [{ phase: 'available', version: '0.1.8.01b' }, 'Download and install（0.1.8.01b）', '下载安装（0.1.8.01b）'],
    [{ phase: 'downloading', version: '0.1.8.01b', progress: 42 }, 'Downloading（0.1.8.01b） 42%', '正在下载（0.1.8.01b） 42%'],
    [{ phase: 'downloading', version: '0.1.8.01b', progress: 0 }, 'Downloading（0.1.8.01b） 0%', '正在下载（0.1.8.01b） 0%'],
    [{ phase: 'downloading', version: '0.1.8.01b' }, 'Downloading（0.1.8.01b）', '正在下载（0.1.8.01b）'],
    [{ phase: 'installing', version: '0.1.8.01b' }, 'Opening installer… · 0.1.8.01b', '正在打开安装包… · 0.1.8.01b'],
    [{ phase: 'error' }, 'Update failed. Retry', '更新失败，点击重试'],
    [{ phase: 'error', version: '0.1.8.01b' }, 'Update failed. Retry · 0.1.8.01b', '更新失败，点击重试 · 0.1.8.01b'],
  ])('%j reads %j / %j', (status, english, chinese) => {
    expect(formatUpdateStatus(status, 'en')).toBe(english);
    expect(formatUpdateStatus(status, 'zh')).toBe(chinese);
  });

  it('uses the single-character ellipsis, the full-width comma and parentheses, and the middle dot', () => {
    expect(formatUpdateStatus({ phase: 'checking' }, 'en').endsWith('\u2026')).toBe(true);
    expect(formatUpdateStatus({ phase: 'error' }, 'zh')).toContain('\uFF0C');
    expect(formatUpdateStatus({ phase: 'available', version: '1.0.0.01b' }, 'en')).toMatch(/\uFF081\.0\.0\.01b\uFF09$/);
    expect(formatUpdateStatus({ phase: 'unpublished' }, 'en')).toContain(' \u00B7 ');
  });
});
