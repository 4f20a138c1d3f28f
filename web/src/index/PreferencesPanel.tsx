import './index.css';

export function PreferencesPanel() {
  return <section className="qb-preferences" aria-label="Preferences" />;
}
