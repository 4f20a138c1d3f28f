// A skill's small picture: a waveform for sound skills, a cube for variations, a spark otherwise.
import type { SkillLike } from './skillLabels';

export type SkillIconShape = 'waveform' | 'cube' | 'spark';

/** The skill's `iconKey`, else one chosen by its id. */
export function skillIconKey(skill: SkillLike): string {
  const key = skill.interface?.iconKey;
  if (typeof key === 'string' && key.trim() !== '') return key.trim();
  if (skill.id === 'sound_composition') return 'sound-wave';
  if (skill.id === 'create_variations') return 'variations';
  return 'sparkles';
}

export function skillIconShape(iconKey: string): SkillIconShape {
  if (iconKey === 'sound-wave' || iconKey === 'sound-composition') return 'waveform';
  if (iconKey === 'variations' || iconKey === 'create-variations') return 'cube';
  return 'spark';
}

const shapes: Record<SkillIconShape, JSX.Element> = {
  waveform: <path d="M3 12h2M7 8v8M11 4v16M15 7v10M19 10v4M21 12h0" />,
  cube: (
    <>
      <path d="m12 3 8 4.5v9L12 21l-8-4.5v-9z" />
      <path d="m4 7.5 8 4.5 8-4.5M12 12v9" />
    </>
  ),
  spark: <path d="M12 3c.8 4.6 2.4 6.2 7 7-4.6.8-6.2 2.4-7 7-.8-4.6-2.4-6.2-7-7 4.6-.8 6.2-2.4 7-7z" />,
};

export function SkillIcon({ skill, className }: { skill: SkillLike; className?: string }) {
  const shape = skillIconShape(skillIconKey(skill));
  return (
    <svg
      className={className ? `ds-skill-icon ${className}` : 'ds-skill-icon'}
      data-shape={shape}
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      {shapes[shape]}
    </svg>
  );
}
