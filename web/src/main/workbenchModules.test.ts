import { describe, expect, it } from 'vitest';
import { chooseFirstModule } from './moduleIds';

describe('choosing the first module', () => {
  it.each([
    ['?module=tools', 'plugins', 'tools'],
    ['?module=nope', 'plugins', 'plugins'],
    ['', 'project_library', 'project_library'],
    ['?module=', 'garbage', 'chat'],
    ['', null, 'chat'],
  ])('query %j with stored %j opens %s', (search, stored, expected) => {
    expect(chooseFirstModule(search, stored)).toBe(expected);
  });
});
