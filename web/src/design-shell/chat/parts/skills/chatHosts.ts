// The hosts a skill can be made for. Only REAPER can be chosen today; the program's own id marks
// skills that work with any host.
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import type { SkillCatalogEntry } from '../../chatTypes';

export const chatHostIds = {
  reaper: 'com.cockos.reaper',
  wwise: 'com.audiokinetic.wwise',
  proTools: 'com.avid.protools',
  abletonLive: 'com.ableton.live',
  /** This program: a skill for it runs with any host. */
  anyHost: 'com.quillarby.desktop',
} as const;

export type ChatHostId = (typeof chatHostIds)[keyof typeof chatHostIds];

export interface ChatHostChoice {
  id: ChatHostId;
  name: string;
  enabled: boolean;
  note: Record<Lang, string>;
}

const comingSoon = { en: 'Coming soon', zh: '即将推出' };

/** The hosts the picker lists, in order. */
export const chatHostChoices: readonly ChatHostChoice[] = [
  { id: chatHostIds.reaper, name: 'REAPER', enabled: true, note: { en: 'Chat and installed Skills', zh: 'Chat 与已安装 Skills' } },
  { id: chatHostIds.wwise, name: 'Wwise', enabled: false, note: comingSoon },
  { id: chatHostIds.proTools, name: 'Pro Tools', enabled: false, note: comingSoon },
  { id: chatHostIds.abletonLive, name: 'Ableton Live', enabled: false, note: comingSoon },
];

/** A skill matches a host when it names none, names this program, or names that host. */
export function skillMatchesHost(skill: Pick<SkillCatalogEntry, 'host'>, hostId: string): boolean {
  const productId = skill.host?.productId;
  return productId === undefined || productId === '' || productId === chatHostIds.anyHost || productId === hostId;
}
