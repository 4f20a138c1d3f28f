// The inspector's UCS tab: the review searches (unclassified with its count, AI-classified, low and
// high confidence) above the UCS browser, which counts in the page's scope and its filters other
// than the UCS ones, so that on a UCS tab the other categories keep their counts.
import { formatCompactCount } from '../../design-shell/formatCompactCount';
import type { Lang } from '../../desktopShell';
import { UcsBrowser } from '../ucs/UcsBrowser';
import { ucsDisplayLabel } from '../ucs/ucsLabels';
import type { SoundFilters } from './soundLibraryTypes';

/** Sounds the classifier placed with at least this confidence count as high confidence. */
export const highConfidenceMin = 0.8;

export interface UcsOpeners {
  onOpenCategory: (category: string) => void;
  onOpenSubcategory: (category: string, name: string, catid: string) => void;
  onOpenUnclassified: () => void;
  onOpenAiReview: () => void;
  onOpenLowConfidenceReview: () => void;
  onOpenHighConfidenceReview: (min: number) => void;
}

export interface SoundInspectorUcsProps extends UcsOpeners {
  lang: Lang;
  databaseIds: readonly number[] | null;
  /** The tab's filters without the UCS ones. */
  filters: SoundFilters;
  unclassifiedCount: number | null;
}

export function SoundInspectorUcs(props: SoundInspectorUcsProps) {
  const { lang, unclassifiedCount } = props;
  const unclassified = ucsDisplayLabel('UCS · Unclassified', lang);
  const reviews: Array<[string, () => void]> = [
    [ucsDisplayLabel('UCS · AI Review', lang), props.onOpenAiReview],
    [ucsDisplayLabel('UCS · Low Confidence', lang), props.onOpenLowConfidenceReview],
    [ucsDisplayLabel('UCS · High Confidence', lang), () => props.onOpenHighConfidenceReview(highConfidenceMin)],
  ];
  return (
    <>
      <div className="sound-inspector-ucs-reviews">
        <button type="button" className="sound-inspector-unclassified" onClick={props.onOpenUnclassified}>
          {unclassifiedCount === null ? unclassified : `${unclassified} (${formatCompactCount(unclassifiedCount)})`}
        </button>
        {reviews.map(([label, open]) => (
          <button key={label} type="button" className="sound-inspector-review" onClick={open}>
            {label}
          </button>
        ))}
      </div>
      <UcsBrowser databaseIds={props.databaseIds} filters={props.filters} onOpenSubcategory={props.onOpenSubcategory} onOpenCategory={props.onOpenCategory} />
    </>
  );
}
