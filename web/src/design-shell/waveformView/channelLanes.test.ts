import { describe, expect, it } from 'vitest';
import { buildChannelLanes, captureChannelSelection, channelLayoutLabels, channelRole, laneKey, restoreChannelSelection, type ChannelLane } from './channelLanes';

const data = (n: number) => Array.from({ length: n }, (_, i) => [i + 0.5]);
const pick = (lanes: ChannelLane[], ...indices: number[]) => lanes.filter((lane) => indices.includes(lane.index)).map((lane) => lane.id);
const indicesOf = (lanes: ChannelLane[]) => lanes.map((lane) => lane.index);

describe('channel lanes', () => {
  it.each<[number, string[], string[]]>([
    [1, ['M'], ['FC']],
    [2, ['L', 'R'], ['FL', 'FR']],
    [3, ['L', 'C', 'R'], ['DISCRETE_1', 'DISCRETE_2', 'DISCRETE_3']],
    [4, ['L', 'R', 'Ls', 'Rs'], ['DISCRETE_1', 'DISCRETE_2', 'DISCRETE_3', 'DISCRETE_4']],
    [8, ['L', 'C', 'R', 'LFE', 'Ls', 'Rs', 'Ch 7', 'Ch 8'], ['DISCRETE_1', 'DISCRETE_2', 'DISCRETE_3', 'DISCRETE_4', 'DISCRETE_5', 'DISCRETE_6', 'DISCRETE_7', 'DISCRETE_8']],
  ])('%s channels: labels and roles', (count, labels, roles) => {
    expect(channelLayoutLabels(count)).toEqual(labels);
    expect(roles.map((_, i) => channelRole(count, i))).toEqual(roles);
    const lanes = buildChannelLanes(data(count), null, count);
    expect(lanes.map((lane) => [lane.id, lane.role])).toEqual(labels.map((label, i) => [`${i}:${label}`, roles[i]]));
  });

  it('takes labels and roles from an audio layout that lists every channel, sorted by index', () => {
    const layout = { channels: [{ index: 1, label: 'Right mic', role: 'FR' }, { index: 0, label: '', role: 'FL' }] };
    const lanes = buildChannelLanes(data(2), null, 2, layout);
    expect(lanes.map((lane) => [lane.label, lane.role])).toEqual([['FL', 'FL'], ['Right mic', 'FR']]);
    expect(laneKey(lanes)).toBe('0:FL|1:Right mic');
    expect(buildChannelLanes(data(2), null, 2, { channels: [{ index: 0, label: 'X', role: 'FC' }] }).map((lane) => lane.label)).toEqual(['L', 'R']);
  });

  it('falls back to the peaks as one lane, and to empty lanes without data', () => {
    expect(buildChannelLanes([[], []], [0.2, 0.4]).map((lane) => [lane.id, lane.peaks])).toEqual([['0:M', [0.2, 0.4]]]);
    expect(buildChannelLanes(null, null, 2).map((lane) => [lane.id, lane.peaks])).toEqual([
      ['0:L', []],
      ['1:R', []],
    ]);
  });
});

describe('channel lock', () => {
  const stereo = buildChannelLanes(data(2), null, 2);
  const mono = buildChannelLanes(data(1), null, 1);
  const quad = buildChannelLanes(data(4), null, 4);
  const six = buildChannelLanes(data(6), null, 6);

  it('captures the chosen lanes and whether every lane was chosen', () => {
    expect(captureChannelSelection(stereo, pick(stereo, 1))).toEqual({ channels: [{ index: 1, label: 'R', role: 'FR' }], all: false });
    expect(captureChannelSelection(stereo, pick(stereo, 0, 1)).all).toBe(true);
  });

  it.each<[string, ChannelLane[], number[], ChannelLane[], number[]]>([
    ['FR carried to another stereo sound by role', stereo, [1], buildChannelLanes(data(2), null, 2, { channels: [{ index: 0, label: 'A', role: 'FR' }, { index: 1, label: 'B', role: 'FL' }] }), [0]],
    ['FL carried to a mono sound selects every lane', stereo, [0], mono, [0]],
    ['a discrete channel goes by label, not by role', quad, [2], six, [4]],
    ['a label the new sound lacks falls back to the same role', six, [3], quad, [3]],
    ['nothing matching selects every lane', six, [5], mono, [0]],
    ['every lane stays every lane', stereo, [0, 1], quad, [0, 1, 2, 3]],
  ])('%s', (_what, from, chosen, to, expected) => {
    expect(indicesOf(restoreChannelSelection(to, captureChannelSelection(from, pick(from, ...chosen))))).toEqual(expected);
  });

  it('keeps every lane without a captured choice', () => {
    expect(indicesOf(restoreChannelSelection(quad, null))).toEqual([0, 1, 2, 3]);
  });
});
