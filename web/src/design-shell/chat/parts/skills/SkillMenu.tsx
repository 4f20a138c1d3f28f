// The actions menu above the composer: a searchable list of skills, walked with the arrow keys over
// the ones that can run now.
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { Lang } from '../../../../desktopShell/LanguageProvider';
import type { SkillCatalogEntry } from '../../chatTypes';
import { SkillIcon } from './SkillIcon';
import { isSkillRunnable, skillDisplayName, skillMetaLine, skillShortDescription } from './skillLabels';
import { activeSkillIndex, filterSkills, stepRunnableSkill } from './skillSearch';
import { useEscape, useOutsidePress } from './outsidePress';
import './SkillMenu.css';

/** The composer's action button carries this attribute: a press on it is not a press outside. */
export const skillMenuTriggerAttribute = 'data-skill-menu-trigger';

const texts = {
  en: {
    menu: 'Actions',
    search: 'Search Skills',
    placeholder: 'Search Skills…',
    unavailable: 'Skill catalog temporarily unavailable',
    noMatch: 'No matching Skills',
  },
  zh: {
    menu: '操作菜单',
    search: '搜索 Skill',
    placeholder: '搜索 Skill…',
    unavailable: 'Skill 目录暂时不可用',
    noMatch: '没有匹配的 Skill',
  },
} as const;

export interface SkillMenuProps {
  skills: readonly SkillCatalogEntry[];
  lang: Lang;
  onSelect: (skill: SkillCatalogEntry) => void;
  onClose: () => void;
  catalogUnavailable: boolean;
}

function tooltipOf(skill: SkillCatalogEntry, lang: Lang): string {
  return [skillDisplayName(skill, lang), skillShortDescription(skill, lang), `v${skill.version}`, skillMetaLine(skill, lang)]
    .filter((line) => line !== '' && line !== 'v')
    .join('\n');
}

export function SkillMenu({ skills, lang, onSelect, onClose, catalogUnavailable }: SkillMenuProps) {
  const t = texts[lang];
  const listId = useId();
  const menu = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState('');
  const [activeId, setActiveId] = useState<string | null>(null);
  const listed = useMemo(() => filterSkills(skills, query, lang), [skills, query, lang]);
  const active = activeSkillIndex(listed, activeId);
  const activeSkill = active >= 0 ? listed[active] : undefined;
  const optionId = (index: number) => `${listId}-${index}`;

  useEffect(() => search.current?.focus(), []);
  const activeOptionId = active >= 0 ? optionId(active) : null;
  useEffect(() => {
    if (activeOptionId) document.getElementById(activeOptionId)?.scrollIntoView?.({ block: 'nearest' });
  }, [activeOptionId]);
  useEscape(onClose);
  useOutsidePress(menu, `[${skillMenuTriggerAttribute}]`, onClose);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const next = stepRunnableSkill(listed, active, event.key === 'ArrowDown' ? 1 : -1);
      if (next >= 0) setActiveId(listed[next]?.id ?? null);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (activeSkill) onSelect(activeSkill);
    }
  };

  return (
    <div ref={menu} className="ds-skill-menu" role="dialog" aria-label={t.menu}>
      <input
        ref={search}
        className="ds-skill-menu-search"
        type="search"
        aria-label={t.search}
        placeholder={t.placeholder}
        value={query}
        role="combobox"
        aria-expanded="true"
        aria-controls={listId}
        aria-activedescendant={activeOptionId ?? undefined}
        onChange={(event) => {
          setQuery(event.target.value);
          setActiveId(null);
        }}
        onKeyDown={onKeyDown}
      />
      {listed.length === 0 ? (
        <p className="ds-skill-menu-empty">{catalogUnavailable ? t.unavailable : t.noMatch}</p>
      ) : (
        <ul id={listId} className="ds-skill-menu-list" role="listbox" aria-label={t.menu}>
          {listed.map((skill, index) => {
            const runnable = isSkillRunnable(skill);
            const description = skillShortDescription(skill, lang) || skill.description;
            return (
              <li
                key={`${skill.id}:${skill.versionId}`}
                id={optionId(index)}
                role="option"
                className={index === active ? 'ds-skill-menu-item active' : 'ds-skill-menu-item'}
                aria-selected={index === active}
                aria-disabled={!runnable}
                title={tooltipOf(skill, lang)}
                onPointerEnter={() => runnable && setActiveId(skill.id)}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => runnable && onSelect(skill)}
              >
                <SkillIcon skill={skill} />
                <span className="ds-skill-menu-text">
                  <span className="ds-skill-menu-name">{skillDisplayName(skill, lang)}</span>
                  {description ? <span className="ds-skill-menu-description">{description}</span> : null}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
