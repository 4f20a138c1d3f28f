import { describe, expect, it } from 'vitest';
import type { ToolInstallation, ToolJob, ToolPackage } from './toolsTypes';
import { earlierVersions, filterToolPackages, finishedJobsSignature, jobsPollInterval, lastJobFor, otherOpenJobs } from './toolsView';

const pkg = (packageId: string, version: string, fields: Partial<ToolPackage> = {}): ToolPackage => ({
  packageId,
  version,
  name: `${packageId} model`,
  publisher: 'Lab',
  descriptionEn: 'English text',
  descriptionZh: '中文',
  capability: 'video_semantic',
  downloadBytes: 10,
  downloadAvailable: true,
  installationStatus: 'not_managed',
  files: [],
  assessment: { status: 'unknown', reasons: [] },
  ...fields,
});
const installation = (packageId: string, version: string): ToolInstallation => ({ installationId: `i-${packageId}-${version}`, packageId, version, status: 'installed', sizeBytes: 5 });
const job = (jobId: string, packageId: string, version: string, state: string): ToolJob => ({
  jobId,
  packageId,
  version,
  state,
  completedBytes: 0,
  totalBytes: 0,
  bytesPerSecond: 0,
  actions: [],
});

const packages = [
  pkg('scene', '2.0', { assessment: { status: 'recommended', reasons: [] }, installationStatus: 'installed', publisher: 'Acme Vision' }),
  pkg('ocr', '1.0', { descriptionEn: 'Reads burned-in captions' }),
  pkg('faces', '1.0', { installationStatus: 'corrupt', descriptionZh: '人脸识别' }),
];

describe('filtering the catalogue', () => {
  it.each([
    ['all', '', ['scene', 'ocr', 'faces']],
    ['recommended', '', ['scene']],
    ['installed', '', ['scene', 'faces']],
    ['all', '  CAPTIONS ', ['ocr']],
    ['all', 'acme', ['scene']],
    ['all', '人脸', ['faces']],
    ['installed', 'ocr', []],
  ] as const)('%s with %j', (filter, search, expected) => {
    expect(filterToolPackages(packages, filter, search).map((item) => item.packageId)).toEqual(expected);
  });
});

describe('earlier versions', () => {
  const installed = [installation('scene', '2.0'), installation('scene', '1.0'), installation('legacy', '0.9')];
  it.each([
    ['installed', '', ['scene 1.0', 'legacy 0.9']],
    ['installed', 'LEGACY', ['legacy 0.9']],
    ['installed', 'scene 1', ['scene 1.0']],
    // Lower-cased but not trimmed: a trailing blank finds none, while catalogue packages still match.
    ['installed', 'scene ', ['scene 1.0']],
    ['installed', '0.9 ', []],
    ['installed', '0.9', ['legacy 0.9']],
    ['all', '', []],
    ['recommended', '', []],
  ] as const)('%s with %j', (filter, search, expected) => {
    expect(earlierVersions(installed, packages, filter, search).map((item) => `${item.packageId} ${item.version}`)).toEqual(expected);
  });

  it('keeps catalogue packages for a search with a trailing blank', () => {
    expect(filterToolPackages(packages, 'installed', 'scene ').map((item) => item.packageId)).toEqual(['scene']);
  });
});

describe('jobs beside the cards', () => {
  const jobs = [
    job('j1', 'scene', '2.0', 'completed'),
    job('j2', 'scene', '2.0', 'downloading'),
    job('j3', 'gone', '1.0', 'failed'),
    job('j4', 'gone', '2.0', 'completed'),
    job('j5', 'gone', '3.0', 'cancelled'),
    job('j6', 'legacy', '0.9', 'verifying'),
  ];

  it('shows open jobs of unknown items as cards of their own', () => {
    expect(otherOpenJobs(jobs, packages, []).map((item) => item.jobId)).toEqual(['j3', 'j6']);
    expect(otherOpenJobs(jobs, packages, [installation('legacy', '0.9')]).map((item) => item.jobId)).toEqual(['j3']);
  });

  it('takes the last job of an item', () => {
    expect(lastJobFor(jobs, { packageId: 'scene', version: '2.0' })?.jobId).toBe('j2');
    expect(lastJobFor(jobs, { packageId: 'scene', version: '9' })).toBeUndefined();
  });

  it.each([
    [[], 60000],
    [[job('a', 'p', '1', 'completed'), job('b', 'p', '2', 'paused'), job('c', 'p', '3', 'failed')], 60000],
    [[job('a', 'p', '1', 'completed'), job('b', 'p', '2', 'queued')], 1000],
    [[job('a', 'p', '1', 'downloading')], 1000],
    [[job('a', 'p', '1', 'verifying')], 1000],
    [[job('a', 'p', '1', 'installing')], 1000],
  ])('polls %j every %i ms', (list, interval) => {
    expect(jobsPollInterval(list)).toBe(interval);
  });

  it('compares finished jobs by id and state in answer order', () => {
    const before = finishedJobsSignature([job('a', 'p', '1', 'downloading'), job('b', 'p', '2', 'completed')]);
    expect(finishedJobsSignature([job('a', 'p', '1', 'verifying'), job('b', 'p', '2', 'completed')])).toBe(before);
    expect(finishedJobsSignature([job('a', 'p', '1', 'failed'), job('b', 'p', '2', 'completed')])).not.toBe(before);
  });
});
