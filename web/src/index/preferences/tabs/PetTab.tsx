// Pet Dialog: the profile notes the pet keeps in its memory, saved untrimmed on Apply.
import { useLang } from '../../../desktopShell';
import { PrefSection } from '../controls/PrefSection';
import type { PreferencesModel } from '../preferencesModel';
import { patchSection, type TabProps } from './tabProps';

/** The most characters each note takes. */
export const petFieldLimits = { nickname: 24, vxCallName: 24, relationship: 60, preferences: 120 } as const;

const callNamePlaceholder = 'Pippet';

export function PetTab({ model, setModel }: TabProps) {
  const { t } = useLang();
  const patch = patchSection(setModel, 'pet');
  const pet: PreferencesModel['pet'] = model.pet;
  return (
    <PrefSection
      title={<span className="pref-group-label">{t('petMemoryTitle')}</span>}
      aside={<span className="pref-pill accent">{t('petMemoryActive')}</span>}
      description={t('petMemoryDesc')}
    >
      <label className="pref-field">
        <span>{t('petNickname')}</span>
        <input value={pet.nickname} maxLength={petFieldLimits.nickname} placeholder={t('petNicknamePlaceholder')} onChange={(event) => patch({ nickname: event.target.value })} />
      </label>
      <label className="pref-field">
        <span>{t('petCallName')}</span>
        <input value={pet.vxCallName} maxLength={petFieldLimits.vxCallName} placeholder={callNamePlaceholder} onChange={(event) => patch({ vxCallName: event.target.value })} />
      </label>
      <label className="pref-field">
        <span>{t('petRelationship')}</span>
        <textarea
          value={pet.relationship}
          maxLength={petFieldLimits.relationship}
          rows={2}
          placeholder={t('petRelationshipPlaceholder')}
          onChange={(event) => patch({ relationship: event.target.value })}
        />
      </label>
      <label className="pref-field">
        <span>{t('petPreferences')}</span>
        <textarea
          value={pet.preferences}
          maxLength={petFieldLimits.preferences}
          rows={3}
          placeholder={t('petPreferencesPlaceholder')}
          onChange={(event) => patch({ preferences: event.target.value })}
        />
      </label>
    </PrefSection>
  );
}
