// Changes the user makes to a plug-in as a whole group of builds: the favourite and hiding of a
// card, and the description and categories saved from its preview.
import { buildCategories } from './pluginCategories';
import type { PluginCard } from './pluginCards';
import { setPluginCategories, setPluginDescriptions, setPluginFavorite } from './pluginsApi';
import type { PluginWorkspace } from './pluginStorage';
import type { PluginGroup, PluginRecord } from './pluginTypes';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export interface GroupEditDeps {
  groupOfBuild: ReadonlyMap<string, PluginGroup>;
  replaceRecords: (records: PluginRecord[]) => void;
  updateWorkspace: (change: (current: PluginWorkspace) => PluginWorkspace) => void;
  setNotice: (text: string | null) => void;
}

export function usePluginGroupEdits({ groupOfBuild, replaceRecords, updateWorkspace, setNotice }: GroupEditDeps) {
  const buildIds = (id: string): string[] => groupOfBuild.get(id)?.variants.map((build) => build.id) ?? [id];

  const toggleFavorite = async (card: PluginCard) => {
    const group = groupOfBuild.get(card.id);
    if (!group) return;
    const value = !group.variants.some((build) => build.favorite);
    await Promise.all(
      group.variants.map((build) =>
        setPluginFavorite(build.id, value)
          .then((record) => replaceRecords([record]))
          .catch((error: unknown) => setNotice(messageOf(error))),
      ),
    );
  };
  const toggleHidden = (card: PluginCard) => {
    const group = groupOfBuild.get(card.id);
    if (!group) return;
    const ids = group.variants.map((build) => build.id);
    updateWorkspace((current) => {
      const anyHidden = ids.some((id) => current.hidden.includes(id));
      return { ...current, hidden: anyHidden ? current.hidden.filter((id) => !ids.includes(id)) : [...new Set([...current.hidden, ...ids])] };
    });
  };
  /** Saves the text for every build of the group; answers the shown build's new description. */
  const saveDescription = async (id: string, text: string): Promise<string> => {
    const answered = await setPluginDescriptions(buildIds(id), text);
    replaceRecords(answered);
    return answered.find((record) => record.id === id)?.description ?? '';
  };
  /** Saves the categories for every build of the group; answers the shown build's categories. */
  const saveCategories = async (id: string, categories: string[] | null): Promise<string[]> => {
    const answered = await setPluginCategories(buildIds(id), categories);
    replaceRecords(answered);
    const shown = answered.find((record) => record.id === id);
    return shown ? buildCategories(shown) : [];
  };

  return { toggleFavorite, toggleHidden, saveDescription, saveCategories };
}
